#pragma once

#include "app/app_fixture.h"
#include "app/panel_fixture.h"
#include "app/recording_board_engine.h"

#include "service/whiteboardsvc.h"

#include <QStringList>

class QWidget;

namespace VLTest {

// The board tools' pictures in the resource tree, as the program registers them at start-up.
void register_board_tool_art();

// The texts of the tip windows showing under the widget, which are then closed.
QStringList take_shown_tips(QWidget* root);

// A board facade over the recording engine double, with the board tools' pictures.
class BoardToolTest : public AppTest {
protected:
    void SetUp() override;

    RecordingBoardEngine m_engine;
    mardusk::velorin::service::whiteboardsvc m_board{&m_engine};
};

// The same in a room of four people at the stand-in, for the rules that depend on one's role.
class BoardToolRoomTest : public PanelTest {
protected:
    void SetUp() override;

    RecordingBoardEngine m_engine;
    mardusk::velorin::service::whiteboardsvc m_board{&m_engine};
};

}  // namespace VLTest
