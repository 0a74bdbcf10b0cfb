/*
 * Checks where the two static video calls place their LiveVideoWidgets on a channel board's
 * current page. startLiveVideo only queues its widget, so the page stays empty until
 * executeUICommands runs, while insertVideoWidget has placed its widget by the time it returns.
 * The id text passed to a call is what finds its widget again for the checks.
 */
#include "io/velorin_video_interface.h"

#include "core/datamodel/live_video_widget.h"
#include "core/datamodel/page.h"
#include "core/hub/channel_board.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

using VLIO::VelorinVideoInterface;

class VideoFacade : public VLTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        m_board = VLCore::getChannelBoard();
        m_board->setCurrentPage(VLTest::numberedPage(1, 1));
        m_board->createMainScreen(0, "PRIMARY", 640, 480, nullptr);
    }

    // Null means either that no widget has this id or that the one that has it is not a
    // LiveVideoWidget, since the cast fails then.
    std::shared_ptr<VLCore::DataModel::LiveVideoWidget> widget(int n) {
        for (const auto& placed : m_board->getCurrentPage()->getWidgets()) {
            if (placed->getId().str() == VLTest::idText(n))
                return std::dynamic_pointer_cast<VLCore::DataModel::LiveVideoWidget>(placed);
        }
        return nullptr;
    }

    std::shared_ptr<VLCore::ChannelBoard> m_board;
};

TEST_F(VideoFacade, LiveVideoFitsWithin1280By720BelowTheToolBar) {
    // Expected sizes are whole pixels, rounded down: 1366x768 is scaled by 1280/1366 to a height
    // of 719.6, kept as 719. For 1000x1200 the height is the tighter limit: 720/1200 is 0.6, so
    // the width becomes 600.
    const struct {
        int width, height;
        float fittedWidth, fittedHeight;
    } cases[] = {
        {1920, 1080, 1280, 720},  {1000, 1200, 600, 720}, {1366, 768, 1280, 719},
        {640, 480, 640, 480},     {720, 720, 720, 720},   {1280, 720, 1280, 720},
        {1280, 1000, 1280, 1000},
    };
    int n = 0;
    for (const auto& c : cases)
        VelorinVideoInterface::startLiveVideo(VLTest::idText(++n), 300, 300, c.width, c.height);
    EXPECT_TRUE(m_board->getCurrentPage()->getWidgets().empty()) << "opened at the next frame";
    m_board->executeUICommands();
    n = 0;
    for (const auto& c : cases) {
        const auto video = widget(++n);
        ASSERT_NE(video, nullptr) << c.width << "x" << c.height;
        const auto& bounds = video->getBounds();
        EXPECT_EQ(bounds.x(), 0.0f);
        EXPECT_EQ(bounds.y(), 80.0f);
        EXPECT_EQ(bounds.width(), c.fittedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(bounds.height(), c.fittedHeight) << c.width << "x" << c.height;
    }
}

TEST_F(VideoFacade, InsertedWidgetTakesTheStreamNameAsItsIdentifierAndStaysBelowTheToolBar) {
    // The requested y of 0 is moved down to 80, while the 100 of the second call already lies
    // below the tool bar and is kept.
    VelorinVideoInterface::insertVideoWidget("", VLTest::idText(1).c_str(), 640, 360, 0, 0, 640,
                                             360);
    VelorinVideoInterface::insertVideoWidget("source", VLTest::idText(2).c_str(), 640, 360, 10, 100,
                                             320, 180);
    const auto accountVideo = widget(1);
    ASSERT_NE(accountVideo, nullptr) << "the application's call: empty widget id, account id";
    EXPECT_EQ(accountVideo->getSourceId(), "");
    EXPECT_EQ(accountVideo->getBounds().y(), 80.0f);
    EXPECT_EQ(accountVideo->getBounds().width(), 640.0f);
    const auto other = widget(2);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->getSourceId(), "source");
    EXPECT_EQ(other->getBounds().x(), 10.0f);
    EXPECT_EQ(other->getBounds().y(), 100.0f);
}
