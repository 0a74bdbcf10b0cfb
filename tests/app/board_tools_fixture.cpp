/*
 * Registers the board tools' compiled-in pictures after each base fixture's set-up, and gathers
 * tip texts from a widget tree.
 */
#include "app/board_tools_fixture.h"

#include "widget/vlmeettipswnd.h"

// Qt's macro must be used outside any namespace.
static void init_board_tool_resources() {
    Q_INIT_RESOURCE(board_tools);
}

namespace VLTest {

void register_board_tool_art() {
    init_board_tool_resources();
}

QStringList take_shown_tips(QWidget* root) {
    QStringList texts;
    for (auto* tip : root->findChildren<mardusk::velorin::widget::VLMeetTipsWnd*>()) {
        if (tip->isVisible()) texts << tip->text();
        // Must follow the visibility check, which it turns false; the next call then returns only
        // tips shown since.
        tip->hide();
    }
    return texts;
}

void BoardToolTest::SetUp() {
    AppTest::SetUp();
    register_board_tool_art();
}

void BoardToolRoomTest::SetUp() {
    PanelTest::SetUp();
    register_board_tool_art();
}

}  // namespace VLTest
