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
        const float round = 3.0f * static_cast<float>(s / (kPerRow * kRows));
        auto stroke = std::make_shared<VLCore::DataModel::Stroke>();
        stroke->setId(VLCore::newGuid());
        for (int i = 0; i < kPoints; ++i)
            stroke->addPoint(VLCore::DataModel::StylusPoint(
                                 40.0f + round + 40.0f * column + 8.0f * std::sin(0.3f * i),
                                 40.0f + round + 60.0f * row + 1.0f * static_cast<float>(i), 0.5f),
                             false);
        stroke->finish();
        page->getMarkableLayer()->addStroke(stroke);
    }
    return page;
}

std::string receivedStrokeFrame(int number, const std::string& pageIdText) {
    constexpr int kSamples = 10;
    nlohmann::json message =
        VLTest::drawingJson(VLCore::newGuid().str(), VLTest::idText(999), false);
    message["pageId"] = pageIdText;
    message["targetId"] = pageIdText;
    const float x = 60.0f + 36.0f * static_cast<float>(number % 50);
    const float y = 60.0f + 11.0f * static_cast<float>(number / 50 % 100);
    for (int i = 0; i < kSamples; ++i) {
        const int type = i == 0 ? 0 : i == kSamples - 1 ? 2 : 1;
        const std::string point = VLCore::formatFloat(x + 3.25f * static_cast<float>(i)) + "," +
                                  VLCore::formatFloat(y + 0.75f * static_cast<float>(i)) +
                                  ",0.500000";
        message["data"].push_back(VLTest::sampleText(type, point, 1000));
    }
    return VLTest::boardFrame(message.dump());
}

}  // namespace VLBench
