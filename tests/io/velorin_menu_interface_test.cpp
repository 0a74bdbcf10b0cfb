/*
 * Checks the static menu calls by their effect on the channel board. One test queues UI commands,
 * runs them by hand and reads the JSON the recording session received; the other calls the tool
 * setters and reads the state back from the board.
 */
#include "io/velorin_menu_interface.h"

#include "core/hub/channel_board.h"
#include "support/recording_session.h"

#include <gtest/gtest.h>

using nlohmann::json;
using VLIO::VelorinMenuInterface;

class MenuFacade : public VLTest::SessionFixture {};

// Kind 8 sends the leading number of its argument: " 7th" gives 7, text without digits gives 0,
// and 99999999999 is cut to the 32-bit maximum 2147483647. Kind 19 passes its text on unchanged.
TEST_F(MenuFacade, GoToPageReadsItsArgumentAsANumberOthersKeepIt) {
    const struct {
        int kind;
        const char* argument;
        int code;
        const char* sent;
    } cases[] = {
        {8, "12", 9, "12"},
        {8, "x", 9, "0"},
        {8, "", 9, "0"},
        {8, " 7th", 9, "7"},
        {8, "99999999999", 9, "2147483647"},
        {19, "00000000-0000-0000-0000-000000000042", 10, "00000000-0000-0000-0000-000000000042"},
    };
    for (const auto& c : cases) VelorinMenuInterface::sendUICommand(c.kind, c.argument);
    // The session's actions are matched to the cases by index, so the queued commands must run in
    // the order they were sent.
    VLCore::getChannelBoard()->executeUICommands();
    const size_t count = std::size(cases);
    ASSERT_TRUE(session().waitForActions(
        [&](const std::vector<std::string>& actions) { return actions.size() == count; }));
    const auto actions = session().actions();
    for (size_t i = 0; i < count; ++i) {
        const json sent = json::parse(actions[i]);
        EXPECT_EQ(sent["CommandCode"], cases[i].code) << cases[i].argument;
        EXPECT_EQ(sent["CommandParameter"], cases[i].sent) << cases[i].argument;
    }
}

TEST_F(MenuFacade, ToolSettingsChangeOnlyWhatTheyName) {
    const auto board = VLCore::getChannelBoard();
    VelorinMenuInterface::setEditMode(5, 1);
    EXPECT_EQ(board->getBoardStyle().editMode, VLCore::kEditEraser);

    // Sizes 0 and -4 still change the colour but give a thickness of 3, while 8 below is taken as
    // it is.
    for (const int size : {0, -4}) {
        VelorinMenuInterface::setInkStyle(1, "#ff336699", size);
        EXPECT_EQ(board->getInkStyle().getStrokeColor(), "#ff336699");
        EXPECT_EQ(board->getInkStyle().getStrokeThickness(), 3.0f) << size;
    }
    VelorinMenuInterface::setInkStyle(0, "#ff000000", 8);
    EXPECT_EQ(board->getInkStyle().getStrokeColor(), "#ff000000");
    EXPECT_EQ(board->getInkStyle().getStrokeThickness(), 8.0f);

    VelorinMenuInterface::setBackgroundColor("#ff112233");
    EXPECT_EQ(board->getBoardStyle().background, "#ff112233");

    EXPECT_EQ(VelorinMenuInterface::getZoomScale(), 3.0f);
    VelorinMenuInterface::setZoomLevel(2.5f);
    EXPECT_EQ(board->getZoomScale(), 2.5f);
}
