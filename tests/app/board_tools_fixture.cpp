#include "app/board_tools_fixture.h"

// Qt's macro must be used outside any namespace.
static void init_board_tool_resources() {
    Q_INIT_RESOURCE(board_tools);
}

namespace VLTest {

void register_board_tool_art() {
    init_board_tool_resources();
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
