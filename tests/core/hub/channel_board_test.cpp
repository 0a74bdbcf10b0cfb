#include "core/hub/channel_board.h"
#include "core/datamodel/page.h"
#include "io/velorin_service.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using ChannelBoardTest = VLTest::EngineFixture;

TEST_F(ChannelBoardTest, TheRootServiceMakesTheBoardWithItsDefaults) {
    const auto board = VLCore::getChannelBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board, VLIO::VelorinService::instance().getChannelBoard());
    EXPECT_TRUE(board->getBoardId().isValid());
    EXPECT_EQ(board->getLogger(),
              VLIO::VelorinService::instance().getLogService()->getLogger("default"));
    EXPECT_EQ(board->getBoardSize(), std::make_pair(2048, 1280));
    EXPECT_FALSE(board->getFileGroupId().isValid());
    EXPECT_EQ(board->getCurrentPage(), nullptr);
    EXPECT_EQ(board->getBoardStyle().background, "0xfff2f2f2");
    EXPECT_EQ(board->getBoardStyle().editMode, VLCore::kEditInk);
    EXPECT_EQ(board->getInkStyle().getStrokeColor(), "#ff000000");
    EXPECT_EQ(board->getInkStyle().getStrokeThickness(), 3.0f);

    board->setEditMode(7, VLCore::kEditSelection);
    EXPECT_EQ(board->getBoardStyle().editMode, VLCore::kEditSelection);
    EXPECT_EQ(board->getInkStyle().getStrokeColor(), "#ff000000");

    auto page = std::make_shared<VLCore::DataModel::Page>();
    board->setCurrentPage(page);
    EXPECT_EQ(board->getCurrentPage(), page);
}

// A page built on the executor reads the size while a new document sets it on the session's
// thread: it must see one size or the other, never the new width with the old height.
TEST(ChannelBoardConcurrency, TheBoardSizeIsReadAsOnePair) {
    VLCore::ChannelBoard board;
    board.setBoardSize(1000, 1000);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i) board.setBoardSize(1000 + i % 2, 1000 + i % 2);
        done = true;
    });
    int torn = 0;
    while (!done) {
        const auto [width, height] = board.getBoardSize();
        if (width != height) ++torn;
    }
    writer.join();
    EXPECT_EQ(torn, 0);
}
