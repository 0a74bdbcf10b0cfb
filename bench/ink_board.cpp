/*
 * Builds ink and text for boards under measurement, in two forms: page models ready to be shown,
 * and the JSON text a session receives. Both model builders begin from the same page JSON; strokes
 * are then added to the page's layer directly, while text blocks go into the JSON before the model
 * reads it. Positions and sample counts follow from the index alone, so each run works on the same
 * shapes, but stroke ids are new on every call.
 */
#include "ink_board.h"

#include "core/datamodel/markable_layer.h"
#include "core/datamodel/page.h"
#include "core/datamodel/stroke.h"
#include "core/guid.h"
#include "core/json_data.h"
#include "core/number_text.h"
#include "support/action_json.h"
#include "support/board_json.h"
#include "support/hostile_messages.h"

#include <cmath>

namespace VLBench {

std::shared_ptr<VLCore::DataModel::Page> emptyPage(const std::string& idText) {
    auto page = std::make_shared<VLCore::DataModel::Page>();
    page->fromJson(VLCore::JsonData(VLTest::pageJson(idText)));
    return page;
}

std::shared_ptr<VLCore::DataModel::Page> pageOfStrokes(int count, const std::string& idText) {
    constexpr int kPoints = 50;
    constexpr int kPerRow = 50;
    constexpr int kRows = 20;
    auto page = emptyPage(idText);
    for (int s = 0; s < count; ++s) {
        const float column = static_cast<float>(s % kPerRow);
        const float row = static_cast<float>(s / kPerRow % kRows);
        // Integer division makes this a whole number of rounds of 1,000 strokes. Stroke 1051 has
        // column 1, row 1 and round 3, so it starts at (83, 103), 3 units right of and below
        // stroke 51.
        const float round = 3.0f * static_cast<float>(s / (kPerRow * kRows));
        auto stroke = std::make_shared<VLCore::DataModel::Stroke>();
        stroke->setId(VLCore::newGuid());
        for (int i = 0; i < kPoints; ++i)
            stroke->addPoint(VLCore::DataModel::StylusPoint(
                                 40.0f + round + 40.0f * column + 8.0f * std::sin(0.3f * i),
                                 40.0f + round + 60.0f * row + 1.0f * static_cast<float>(i), 0.5f),
                             false);
        // The points above all went in with a false last argument, so the stroke is closed here.
        // Left open, it would look like a stroke still being drawn to code that checks
        // isFinished().
        stroke->finish();
        page->getMarkableLayer()->addStroke(stroke);
    }
    return page;
}

std::shared_ptr<VLCore::DataModel::Page> pageOfTextBlocks(int count, const std::string& idText) {
    constexpr int kPerRow = 25;
    nlohmann::json page = VLTest::pageJson(idText);
    for (int n = 0; n < count; ++n) {
        nlohmann::json block = VLTest::widgetJson("TextWidget", VLTest::idText(10000 + n), n + 1);
        block["left"] = 20 + 70 * (n % kPerRow);
        // Cells of 70 by 25 keep the 60 by 20 blocks apart for the first 1,000. After that they
        // stack exactly: block 1027 lies at (160, 45), on top of block 27.
        block["top"] = 20 + 25 * (n / kPerRow % 40);
        block["width"] = 60;
        block["height"] = 20;
        block["text"] = "block " + std::to_string(n);
        page["widgets"].push_back(std::move(block));
    }
    auto model = std::make_shared<VLCore::DataModel::Page>();
    model->fromJson(VLCore::JsonData(page));
    return model;
}

std::string receivedStrokeFrame(int number, const std::string& pageIdText, int samples) {
    nlohmann::json message =
        VLTest::drawingJson(VLCore::newGuid().str(), VLTest::idText(999), false);
    message["pageId"] = pageIdText;
    message["targetId"] = pageIdText;
    const float x = 60.0f + 36.0f * static_cast<float>(number % 50);
    const float y = 60.0f + 11.0f * static_cast<float>(number / 50 % 100);
    for (int i = 0; i < samples; ++i) {
        // 0 starts the stroke, 2 ends it and 1 is a move between. It takes at least two samples to
        // have both ends: with one, the start wins and no end is sent.
        const int type = i == 0 ? 0 : i == samples - 1 ? 2 : 1;
        const std::string point = VLCore::formatFloat(x + 3.25f * static_cast<float>(i)) + "," +
                                  VLCore::formatFloat(y + 0.75f * static_cast<float>(i)) +
                                  ",0.500000";
        message["data"].push_back(VLTest::sampleText(type, point, 1000));
    }
    return VLTest::boardFrame(message.dump());
}

std::string pageDocument(int pageNo, const std::string& idText, int strokes) {
    constexpr int kFewestSamples = 25;
    constexpr int kSampleSpread = 36;
    constexpr int kPerRow = 40;
    constexpr int kRows = 25;
    const char* const kColours[] = {"#ff000000", "#ffe53935", "#ff1e88e5", "#ff43a047"};
    // Sent by the server itself: no sender, session or target.
    const std::string none = VLCore::Guid().str();
    nlohmann::json document = VLTest::pageJson(idText);
    document.update({{"_id", VLCore::newGuid().str()},
                     {"meetingId", "meeting"},
                     {"senderId", none},
                     {"sessionId", none},
                     {"targetId", none},
                     {"hasMoreData", false},
                     {"pageNo", pageNo}});
    nlohmann::json& ink = document["strokes"] = nlohmann::json::array();
    for (int s = 0; s < strokes; ++s) {
        // Handwriting-sized waves in a grid over the board, each round a little further on.
        const int samples = kFewestSamples + s * 7 % kSampleSpread;
        // The shift starts over after eight rounds, which keeps it at 35 or less however many
        // strokes are asked for.
        const float round = 5.0f * static_cast<float>(s / (kPerRow * kRows) % 8);
        const float x = 20.0f + 48.0f * static_cast<float>(s % kPerRow) + round;
        const float y = 20.0f + 48.0f * static_cast<float>(s / kPerRow % kRows) + round;
        std::string points;
        for (int i = 0; i < samples; ++i) {
            const float t = static_cast<float>(i);
            points += VLCore::formatFloat(x + 1.5f * t) + "," +
                      VLCore::formatFloat(y + 12.0f * std::sin(0.4f * t + 0.1f * s)) + "," +
                      VLCore::formatFloat(0.3f + 0.01f * static_cast<float>(i % 40)) + "|";
        }
        ink.push_back({{"strokeId", VLCore::newGuid().str()},
                       {"pt", points},
                       {"order", 1000 + s},
                       {"pageNo", pageNo},
                       {"penStyle",
                        {{"strokeThickness", 2.0 + s % 4},
                         {"strokeColor", kColours[s % 4]},
                         {"penType", 6}}}});
    }
    return document.dump();
}

std::string pageDocumentFrame(int pageNo, const std::string& idText, int strokes) {
    return VLTest::boardFrame(pageDocument(pageNo, idText, strokes));
}

}  // namespace VLBench
