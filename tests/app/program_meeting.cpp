/*
 * Builds the meeting window and the video source dialog in the test's own process to learn where
 * their buttons lie, then uses that on the windows of a separately running program. meeting_places
 * and camera_choice return rectangles relative to the top left corner of their probe, so the real
 * window's position has to be added before a click. choose_camera does this for the dialog: it
 * presses the video button, finds the dialog among the run's visible windows and clicks the choice
 * that camera_choice measured.
 */
#include "app/program_meeting.h"

#include "app/app_fixture.h"
#include "app/meeting_window_art.h"
#include "app/panel_fixture.h"
#include "app/program_screen.h"
#include "conference/live_source.h"
#include "view/chatpanel.h"
#include "widget/commandbar.h"
#include "widget/commandwidget.h"
#include "widget/meetauthoribar.h"
#include "widget/meetleftboard.h"
#include "widget/meettoolbar.h"
#include "widget/meetwindow.h"
#include "widget/vlvideoinputselectview.h"

#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

using namespace mardusk::velorin::widget;

namespace VLTest {

const QString kScreenChoice = QStringLiteral("直播屏幕");

MeetingPlaces meeting_places() {
    init_meeting_window_art();
    VLTest::register_panel_art();
    MeetWindow probe(new QWidget);
    probe.resize(MeetWindow::kNormalWidth, MeetWindow::kNormalHeight);
    probe.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&probe));
    // Positions are mapped up to the probe itself, not to the direct parent, so buttons nested in
    // different bars share one origin.
    const auto place = [&](QWidget* widget) {
        return QRect(widget->mapTo(&probe, QPoint(0, 0)), widget->size());
    };
    MeetingPlaces places;
    probe.windowStatusChanged(status_host);
    QTest::qWait(100);
    MeetToolBar* tools = probe.main_tool_bar();
    places.mainChat = place(tools->right_bar()->find_button(ButtonType::chat));
    places.permission = place(tools->left_bar()->find_button(ButtonType::permission));
    places.pen = place(tools->middle_bar()->find_button(ButtonType::pen_menu));
    places.chatPanel = place(probe.chat_panel());
    places.chatInput = place(probe.chat_panel()->findChild<QTextEdit*>());
    CommandBar* left = probe.left_board()->command_bar();
    // The button is shown and the layout given time to settle before either rectangle of the
    // column is read, as a newly shown button can move its neighbours.
    left->find_button(ButtonType::video)->show();
    QTest::qWait(100);
    places.video = place(left->find_button(ButtonType::video));
    places.mic = place(left->find_button(ButtonType::mic));
    // The host's rectangles are already copied out here, since the switch to a listener changes
    // what the bars show.
    probe.windowStatusChanged(status_listener);
    QTest::qWait(100);
    places.speakingState =
        place(probe.authori_bar()->speaking_bar()->find_button(ButtonType::speaking_state));
    return places;
}

CameraChoice camera_choice(const QString& choiceText) {
    VLVideoInputSelectView probe(nullptr);
    ::velorin::conference::live_source camera;
    camera.type = ::velorin::conference::live_source::kCamera;
    camera.name = kTestCameraName;
    probe.addVideoSource(camera);
    probe.setWindowSourceEnabled(true);
    probe.setDesktopSourceEnabled(true);
    probe.initUi();
    probe.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&probe));
    CameraChoice choice;
    choice.dialog = probe.size();
    // A text that no button carries leaves the rectangle null; if several carry it, the last one
    // found wins.
    for (QPushButton* button : probe.findChildren<QPushButton*>())
        if (button->text() == choiceText)
            choice.button = QRect(button->mapTo(&probe, QPoint(0, 0)), button->size());
    return choice;
}

// The program's video button pressed, the choice made in the dialog that opens.
bool choose_camera(const QString& display, const ProgramRun& run, const QPoint& videoButton,
                   const CameraChoice& choice) {
    // Looked up before the click, so that the loop below can pass over the board.
    const QString board = board_window(display, run);
    click(display, videoButton);
    QPoint dialog;
    const bool shown = VLTest::wait_until(
        [&] {
            for (const QString& window : visible_windows(display, run)) {
                if (window == board) continue;
                const QString shape =
                    run_tool(display, "xdotool", {"getwindowgeometry", "--shell", window});
                const auto value = [&](const char* key) {
                    return shape.section(QString(key) + "=", 1).section('\n', 0, 0).toInt();
                };
                // The measured size identifies the dialog: a probe of 400 x 300 accepts only a
                // window reporting WIDTH=400 and HEIGHT=300. A key absent from the output reads as
                // 0.
                if (QSize(value("WIDTH"), value("HEIGHT")) != choice.dialog) continue;
                dialog = QPoint(value("X"), value("Y"));
                return true;
            }
            return false;
        },
        20000);
    if (!shown) return false;
    click(display, dialog + choice.button.center());
    return true;
}

}  // namespace VLTest
