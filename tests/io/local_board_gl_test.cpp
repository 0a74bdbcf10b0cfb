#include "core/datamodel/erased_strokes.h"
#include "core/datamodel/page.h"
#include "core/datamodel/stroke.h"
#include "core/hub/channel_board.h"
#include "core/hub/data_hub.h"
#include "core/hub/topic.h"
#include "core/json_data.h"
#include "core/number_text.h"
#include "io/velorin_initialize_interface.h"
#include "io/velorin_menu_interface.h"
#include "io/velorin_render_interface.h"
#include "io/velorin_service.h"
#include "render/gesture/grid_model.h"
#include "render/scene/main_screen.h"
#include "render/view/markable_view.h"
#include "support/app_notify_recorder.h"
#include "support/board_json.h"
#include "support/eventually.h"
#include "support/gl_test_context.h"
#include "support/meeting_board.h"
#include "support/recording_session.h"
#include "support/source_path.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <thread>

using nlohmann::json;
using VLIO::VelorinMenuInterface;
using VLIO::VelorinRenderInterface;

namespace {

// The screen shows the default board at one pixel per board unit.
constexpr int kWidth = 2048;
constexpr int kHeight = 1280;
constexpr const char* kScreen = "PRIMARY";
constexpr const char* kSessionId = "0123456789abcdef0123456789abcdef";
constexpr int kMouse = 4;
constexpr int kEraser = 1;

struct Rgb {
    int r, g, b;
};

// A board shown through the render facade into an offscreen buffer, as the canvas shows it:
// the page comes with the meeting topic, input and frames go through the facade only.
class LocalBoard : public VLTest::SessionFixture {
protected:
    void SetUp() override {
        auto& service = VLIO::VelorinService::instance();
        // Received actions take the shipped chain, as in the program.
        service.setConfig("RemoteInputChain",
                          VLTest::sourcePath("config/remoteInputChain.json").c_str());
        ::testing::internal::CaptureStdout();  // the chain numbers its elements there
        SessionFixture::SetUp();
        ::testing::internal::GetCapturedStdout();
        ASSERT_TRUE(m_gl.isValid());
        service.setConfig("LocalInputChain",
                          VLTest::sourcePath("config/localInputChain.json").c_str());
        VLIO::VelorinInitializeInterface::setSessionId(kSessionId);
        VelorinMenuInterface::setEditMode(0, 0);
        VelorinMenuInterface::setInkStyle(0, "#ff000000", 3);
        VLTest::clearAppNotifications();
        VelorinRenderInterface::createRenderer(1);
        ASSERT_EQ(VelorinRenderInterface::initializeRenderer(), 1);
    }
    void TearDown() override {
        VelorinRenderInterface::releaseScreen(kScreen);
        VLCore::DataHub::instance()->closeTopic();
        VelorinRenderInterface::releaseRenderer();
        SessionFixture::TearDown();
        VLIO::VelorinService::instance().setConfig("RemoteInputChain", "");
    }

    void showPage(const std::string& background) {
        json text = VLTest::pageJson(VLTest::idText(1));
        text["bgColor"] = background;
        auto page = std::make_shared<VLCore::DataModel::Page>();
        page->fromJson(VLCore::JsonData(text));
        auto* hub = VLCore::DataHub::instance();
        ASSERT_TRUE(hub->createTopic("room"));
        hub->getTopic()->setPage(page);
        ASSERT_TRUE(VelorinRenderInterface::createScreen(0, kScreen, kWidth, kHeight));
        settle();
    }

    // Frames until the screen stops drawing: the first ones also make the GL buffers.
    void settle() {
        for (int frame = 0; frame < 20 && VelorinRenderInterface::render(kScreen); ++frame) {
        }
    }

    // A point in board units as the canvas sends it: fractions of the canvas, which the page
    // scene maps back (and one unit aside, as every peer does).
    void input(int event, float x, float y, int source = kMouse) {
        ASSERT_TRUE(VelorinRenderInterface::handleInput(kScreen, source, event, 1,
                                                        (x - 1.0f) / kWidth, (y + 1.0f) / kHeight,
                                                        0.5f, m_time++, 0.0));
    }
    void stroke(float fromX, float toX, float y, int samples) {
        input(0, fromX, y);
        for (int i = 1; i < samples - 1; ++i)
            input(1, fromX + (toX - fromX) * static_cast<float>(i) / (samples - 2), y);
        input(2, toX, y);
    }

    Rgb pixel(int x, int y) {
        const auto p = m_gl.pixel(x, y);
        return {p[0], p[1], p[2]};
    }
    void expectPixel(int x, int y, Rgb expected, const char* what) {
        const Rgb p = pixel(x, y);
        EXPECT_NEAR(p.r, expected.r, 3) << what << " at " << x << "," << y;
        EXPECT_NEAR(p.g, expected.g, 3) << what << " at " << x << "," << y;
        EXPECT_NEAR(p.b, expected.b, 3) << what << " at " << x << "," << y;
    }
    // How many pixels of the column around y are not the green background.
    int inkHeight(int x, int y) {
        int height = 0;
        for (int row = y - 20; row <= y + 20; ++row)
            if (pixel(x, row).g < 128) ++height;
        return height;
    }

    std::vector<json> sent(int packetType) {
        std::vector<json> messages;
        for (const auto& text : session().actions()) {
            const json message = json::parse(text);
            if (message.value("packetType", 0) == packetType) messages.push_back(message);
        }
        return messages;
    }
    bool waitForMessages(int packetType, size_t count) {
        return session().waitForActions([&](const std::vector<std::string>& texts) {
            size_t found = 0;
            for (const auto& text : texts)
                if (json::parse(text).value("packetType", 0) == packetType) ++found;
            return found >= count;
        });
    }
    bool waitForLast(int packetType) {
        return session().waitForActions([packetType](const std::vector<std::string>& texts) {
            for (const auto& text : texts) {
                const json message = json::parse(text);
                if (message.value("packetType", 0) == packetType && !message["hasMoreData"])
                    return true;
            }
            return false;
        });
    }

    // The ink of the page view the main screen shows.
    std::shared_ptr<VLRender::View::MarkableView> shownInk() {
        const auto screen = VLCore::getChannelBoard()->getMainScreen();
        const auto view = screen ? screen->findViewById(VLCore::Guid(VLTest::idText(1))) : nullptr;
        return view ? view->getMarkableView() : nullptr;
    }
    std::shared_ptr<VLCore::DataModel::Stroke> shownStroke(const std::string& id) {
        const auto ink = shownInk();
        const auto strokes =
            ink ? ink->getStrokes() : VLCore::DataModel::MarkableLayer::StrokeMap();
        const auto found = strokes.find(VLCore::Guid(id));
        return found == strokes.end() ? nullptr : found->second;
    }
    // Frames until the executor thread, replaying at the recorded pace, got there.
    bool renderUntil(const std::function<bool()>& done) {
        return VLTest::eventually([&] {
            VelorinRenderInterface::render(kScreen);
            return done();
        });
    }

    VLTest::GLTestContext m_gl{true, kWidth, kHeight};
    int m_time = 1000;
};

// A stroke's points as the wire prints them.
std::vector<std::string> pointTexts(VLCore::DataModel::Stroke& stroke) {
    std::vector<std::string> texts;
    stroke.lock();
    for (const auto& point : stroke.getPoints()) {
        texts.push_back(VLCore::formatText("%f,%f,%f", point.x(), point.y(), point.getPressure()));
    }
    stroke.unlock();
    return texts;
}

}  // namespace

TEST_F(LocalBoard, InkAndEraserFromTheMouseAreDrawnAndSent) {
    showPage("#ff00ff00");
    const Rgb green{0, 255, 0};
    const Rgb black{0, 0, 0};
    expectPixel(500, 300, green, "background");
    EXPECT_EQ(VLTest::appNotifications().front(), "notify_background_color_changed(#ff00ff00)");

    // The sync service sends what has gathered once ten samples are there: fed ten at a time,
    // the stroke leaves in messages of ten.
    input(0, 200, 300);
    for (int i = 1; i < 24; ++i) {
        input(1, 200.0f + 25.0f * static_cast<float>(i), 300);
        if (i == 9 || i == 19) {
            ASSERT_TRUE(waitForMessages(1, i == 9 ? 1 : 2));
        }
    }
    input(2, 800, 300);
    settle();
    expectPixel(500, 300, black, "ink on its path");
    expectPixel(500, 320, green, "background beside it");
    const int blackHeight = inkHeight(500, 300);

    VelorinMenuInterface::setInkStyle(0, "#ffff0000", 8);
    stroke(200, 800, 600, 25);
    settle();
    expectPixel(500, 600, Rgb{255, 0, 0}, "the next stroke is red");
    EXPECT_GT(inkHeight(500, 600), blackHeight) << "and wider";

    ASSERT_TRUE(waitForLast(1));
    const std::string firstStroke = sent(1)[0]["_id"];
    std::vector<json> drawing;
    for (const auto& message : sent(1))
        if (message["_id"] == firstStroke) drawing.push_back(message);
    ASSERT_EQ(drawing.size(), 3u);
    EXPECT_FALSE(drawing[0]["isFragment"]) << "the first message is whole";
    EXPECT_TRUE(drawing[0]["hasMoreData"]);
    EXPECT_TRUE(drawing[1]["isFragment"]);
    EXPECT_TRUE(drawing[2]["isFragment"]);
    EXPECT_EQ(drawing[0]["data"].size(), 10u);
    EXPECT_EQ(drawing[1]["data"].size(), 10u);
    EXPECT_EQ(drawing[2]["data"].size(), 5u);
    EXPECT_FALSE(drawing[2]["hasMoreData"]);

    VelorinMenuInterface::setEditMode(5, kEraser);
    input(0, 500, 100);
    for (float y = 140; y <= 500; y += 20) input(1, 500, y);
    input(2, 500, 500);
    settle();
    expectPixel(500, 300, green, "erased: the background is back");
    expectPixel(300, 300, green, "the whole stroke goes");
    expectPixel(500, 600, Rgb{255, 0, 0}, "the red one was not crossed");

    ASSERT_TRUE(waitForLast(15));
    bool listed = false;
    for (const auto& eraser : sent(15)) {
        EXPECT_EQ(eraser["eraserSize"], 64);
        EXPECT_EQ(eraser["groupId"], "01234567-89ab-cdef-0123-456789abcdef");
        for (const auto& id : eraser["erasingResult"]) listed = listed || id == firstStroke;
    }
    EXPECT_TRUE(listed);
}

// When the last moves before a release were coalesced (a busy GUI thread), the pen still lifts
// where the release says: the stroke and what is sent both end there, and so does the ink: the
// long last segment is drawn like the others and narrows to a point at the release. (Before, the
// band ran straight from the middle of the segment before to a tip there, and the visible ink
// ended near 690 of 800.)
TEST_F(LocalBoard, AReleaseFarFromTheLastMoveEndsTheStrokeAtTheRelease) {
    showPage("#ff00ff00");
    input(0, 200, 300);
    for (float x = 225; x <= 500; x += 25) input(1, x, 300);
    input(2, 800, 300);
    settle();
    ASSERT_TRUE(waitForLast(1));
    const std::string id = sent(1)[0]["_id"];
    const auto drawn = shownStroke(id);
    ASSERT_NE(drawn, nullptr);
    const std::vector<std::string> points = pointTexts(*drawn);
    ASSERT_FALSE(points.empty());
    const json lastSent = sent(1).back()["data"].back();
    EXPECT_EQ(points.back(), json::parse(lastSent.get<std::string>())["data"]);
    drawn->lock();
    const float endX = drawn->getPoints().back().x();
    drawn->unlock();
    EXPECT_NEAR(endX, 800.0f, 0.01f);
    for (const int x : {300, 500, 550, 700, 740})
        expectPixel(x, 300, Rgb{0, 0, 0}, "ink along the drag");
}

TEST_F(LocalBoard, PageWithoutItsOwnBackgroundShowsTheBoardStylesLightGrey) {
    showPage("");
    expectPixel(500, 300, Rgb{0xf2, 0xf2, 0xf2}, "not opaque black");
    EXPECT_EQ(VLTest::appNotifications().front(), "notify_background_color_changed(0xfff2f2f2)")
        << "told the stored text";
}

TEST_F(LocalBoard, WhatAStrokeAndAnEraserSendReplaysThemOnAnotherBoard) {
    showPage("#ff00ff00");
    stroke(200, 800, 300, 25);
    ASSERT_TRUE(waitForLast(1));
    const std::string id = sent(1)[0]["_id"];
    const auto drawn = shownStroke(id);
    ASSERT_NE(drawn, nullptr);
    VelorinMenuInterface::setEditMode(5, kEraser);
    input(0, 500, 100);
    for (float y = 140; y <= 500; y += 20) input(1, 500, y);
    input(2, 500, 500);
    ASSERT_TRUE(waitForLast(15));
    ASSERT_EQ(shownStroke(id), nullptr);
    const std::vector<std::string> sentTexts = session().actions();
    const auto dispatch = [&](int packetType) {
        for (const auto& text : sentTexts)
            if (json::parse(text)["packetType"] == packetType) {
                EXPECT_TRUE(VelorinRenderInterface::dispatchRemoteAction(text.c_str())) << text;
            }
    };
    VelorinMenuInterface::setEditMode(0, 0);

    // This board, its page read again: the stroke comes again as a drawer who missed the
    // erasure sends it, and it stays erased.
    VelorinRenderInterface::releaseScreen(kScreen);
    showPage("#ff00ff00");
    dispatch(1);
    ASSERT_TRUE(renderUntil(VLTest::hubDrained));
    settle();
    EXPECT_FALSE(shownStroke(id)) << "a stroke erased here is a repeat";
    expectPixel(500, 300, Rgb{0, 255, 0}, "still erased");

    // Another board: the same page, fresh from its JSON, no ink yet; it has erased nothing, as
    // a board that comes to the meeting anew.
    VelorinRenderInterface::releaseScreen(kScreen);
    VLCore::DataModel::ErasedStrokes::instance().clear();
    showPage("#ff00ff00");
    ASSERT_NE(shownInk(), nullptr);
    ASSERT_EQ(shownStroke(id), nullptr);

    dispatch(1);
    std::shared_ptr<VLCore::DataModel::Stroke> replayed;
    ASSERT_TRUE(renderUntil([&] {
        replayed = shownStroke(id);
        return replayed && replayed->isFinished();
    }));
    // Both boards hold the same points, the pen-down sample's point first.
    const std::vector<std::string> points = pointTexts(*replayed);
    ASSERT_FALSE(points.empty());
    const json penDown = json::parse(sent(1)[0]["data"][0].get<std::string>());
    EXPECT_EQ(points.front(), penDown["data"]);
    EXPECT_EQ(points, pointTexts(*drawn));
    const auto& pen = replayed->getPenStyle();
    EXPECT_EQ(pen.getStrokeColor(), drawn->getPenStyle().getStrokeColor());
    EXPECT_EQ(pen.getStrokeThickness(), drawn->getPenStyle().getStrokeThickness());
    EXPECT_EQ(pen.getPenType(), VLCore::DataModel::PenStyle::kWrittenPenType)
        << "as peers write it";
    EXPECT_TRUE(shownInk()->getGridModel()->isIndexed(VLCore::Guid(id))) << "an eraser finds it";
    settle();
    expectPixel(500, 300, Rgb{0, 0, 0}, "the replayed ink");

    dispatch(15);
    ASSERT_TRUE(renderUntil([&] { return shownStroke(id) == nullptr; }));
    settle();
    expectPixel(500, 300, Rgb{0, 255, 0}, "erased on this board too");
}

// Another participant's page turn makes the topic's page before the screen shows it: ink put down
// in between is on the page shown, and what is sent names that page, so that the server keeps it
// there. Before, it named the page coming, where nobody could place it, and the one who drew alone
// kept the stroke on the page shown.
TEST_F(LocalBoard, WhatIsDrawnWhileAPageTurnWaitsToShowBelongsToThePageShown) {
    showPage("#ff00ff00");
    auto next = std::make_shared<VLCore::DataModel::Page>();
    next->fromJson(VLCore::JsonData(VLTest::pageJson(VLTest::idText(3))));
    // As the executor pool sets it, off the thread that renders.
    std::thread([&] { VLCore::DataHub::instance()->getTopic()->setPage(next); }).join();
    ASSERT_TRUE(VLCore::getChannelBoard()->isPageShowPending());
    VelorinMenuInterface::setEditMode(0, 0);
    input(0, 400, 300);
    input(2, 400, 300);
    settle();
    ASSERT_TRUE(waitForMessages(1, 1));
    const json sentFirst = sent(1).front();
    EXPECT_EQ(sentFirst["pageId"], VLTest::idText(1));
    EXPECT_EQ(sentFirst["targetId"], VLTest::idText(1));
}
