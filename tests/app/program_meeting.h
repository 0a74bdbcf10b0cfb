#pragma once

#include "app/program_run.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// Where a whole program's meeting window shows what the tests press and watch, learnt from the
// same widgets built in the test's own process, and the video source dialog driven through it.
namespace VLTest {

// Where the meeting window lays out what the test presses and watches, in a board window of
// 990 x 660: the same window built in this process, in the layouts the programs show.
struct MeetingPlaces {
    QRect mainChat;
    QRect permission;
    // The first of the main tool bar's drawing tools, where a listener's bar shows something
    // else; away from the chat panel's shadow.
    QRect pen;
    QRect chatPanel;
    QRect chatInput;
    QRect speakingState;
    // The left column's video and microphone buttons, on a board that offers live video.
    QRect video;
    QRect mic;
};

MeetingPlaces meeting_places();

// Where the video source dialog shows a choice (by default the camera of the test plugin), and
// the dialog's size.
struct CameraChoice {
    QRect button;
    QSize dialog;
};

constexpr const char* kTestCameraName = "Test camera";
// The dialog's choice that shares the whole screen.
extern const QString kScreenChoice;

CameraChoice camera_choice(const QString& choiceText = kTestCameraName);

// The program's video button pressed, the choice made in the dialog that opens.
bool choose_camera(const QString& display, const ProgramRun& run, const QPoint& videoButton,
                   const CameraChoice& choice);

}  // namespace VLTest
