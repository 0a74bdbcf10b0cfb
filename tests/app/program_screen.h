#pragma once

#include "app/program_run.h"
#include "support/stand_in.h"

#include <QImage>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <string>

// Whole programs on a screen of the test's own, driven as a user would: started against the
// meeting service's stand-in with their front-end stand-in, their windows found and placed, the
// pointer pressed with XTest and the screen captured.
namespace VLTest {

// Board windows side by side on the screen, at their size of 990 x 660, each the width of a
// window apart, with the canvas of a 2048 x 1280 board at (60, 62, 930, 581) in each, right of
// the meeting window's left column and below its tool bar.
constexpr int kSecondWindowLeft = 1000;
const QRect kCanvasInWindow(60, 62, 930, 581);
// How long a started program may take to show its windows: under the sanitizers, beside other
// programs on two busy cores, more than a minute; a program that hangs still fails.
constexpr int kProgramShowsWithinMs = 180000;

// An X server of the test's own, wide enough for that many windows side by side: the XTest
// pointer then disturbs no other test's windows.
class PrivateDisplay {
public:
    explicit PrivateDisplay(int windows = 2);
    // Gone, its socket removed, before the next test's server may take the same number.
    ~PrivateDisplay();
    QString name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

// Runs a tool (xdotool, import, ...) on the display: its output, trimmed.
QString run_tool(const QString& display, const QString& program, const QStringList& arguments);

// What a program is given besides its account: members added to its "velorin.json", variables
// added to its environment, and the front-end's script lines once it entered the board (by
// default it stays).
struct ProgramSetup {
    QJsonObject settings;
    std::map<std::string, std::string> environment;
    QString afterEntering = R"({"sleep": 600000})";
    // Whether the script waits for the entry's success before those lines; without, they follow
    // the entry's request at once.
    bool awaitEntry = true;
    // The front-end's window instead of a script: it logs in and enters by itself, and the test
    // presses its buttons (see press_front_end).
    bool frontEndWindow = false;
    // The engine's warnings on the console too, where the checks of a program's logs look.
    bool engineWarnings = false;
};

// One program with its own front-end stand-in, which logs in and enters the shared board; the
// first to enter hosts it.
std::unique_ptr<ProgramRun> start_program(const StandIn& service, const QString& display,
                                          const QString& account, const QString& topic,
                                          const ProgramSetup& setup);

// The window of the program's front-end (started with `frontEndWindow`) for that account, moved
// to that place on the screen and raised; empty when it does not show in kProgramShowsWithinMs.
QString place_front_end(const QString& display, const QString& account, const QPoint& at);
// Raises the program's front-end window placed at `at` over the board windows and presses its
// button of that text; false when the front-end did not tell where the button lies.
bool press_front_end(const QString& display, const ProgramRun& run, const QString& window,
                     const QPoint& at, const QString& button);
// Whether the program's front-end told that text (its window's messages are printed).
bool front_end_told(const ProgramRun& run, const QString& text);

// The program's board window once it shows; empty when it does not in kProgramShowsWithinMs.
QString board_window(const QString& display, const ProgramRun& run);
// The program's board window, once it shows, moved to its place on the screen: its canvas there.
QRect place_board_window(const QString& display, const ProgramRun& run, int left);
// The program's windows that show.
QStringList visible_windows(const QString& display, const ProgramRun& run);
// Asks the window to close, as a window manager's close button does.
void close_window(const QString& display, const QString& window);

// The engine sessions the stand-in knows, but those given.
QStringList sessions_besides(StandIn& service, const QStringList& known);
// Whether the log of the program whose home that is has a line with that text.
bool logged(const QString& home, const QString& text);
// Whether, and how often, the program's logs (its files and its console) have that text.
bool logged(const ProgramRun& run, const QString& text);
int logged_count(const ProgramRun& run, const QString& text);
// The program whose home that is shows its board's first page, which takes input (its page
// counter is logged at debug level); false when it does not within a minute.
bool shows_first_page(const QString& home);

// Screenshots stay in the build tree, beside the test binary.
QString screenshot(const QString& name);
QImage capture_screen(const QString& display, const QString& folder);

// A horizontal stroke through the canvas's middle, from a fifth to four fifths of its width,
// pressed with XTest events.
void draw_stroke(const QString& display, const QRect& canvas, int rowFraction);
// Whether the stroke's row in that canvas is inked at its i-th of nine marks along the drag.
bool inked_at(const QImage& screen, const QRect& canvas, int rowFraction, int i);

// A click there, after which the window under the pointer has the keyboard.
void click(const QString& display, const QPoint& at);
// The centre of the place where the picture shows whole inside the area (its opaque pixels
// there, the background through its clear ones); null when it shows nowhere there.
QPoint find_picture(const QImage& screen, const QImage& picture, const QRect& area);
// Where the picture shows inside the area once it does; null when it does not within 30 s.
QPoint wait_for_picture(const QString& display, const QString& folder, const QString& resource,
                        const QRect& area);

// The bounds of the pixels in the area that are of the colour (within 60 of each channel), and
// how many there are.
struct ColourPatch {
    QRect bounds;
    int count = 0;
};
ColourPatch patch_of(const QImage& screen, const QRect& area, QRgb colour);

}  // namespace VLTest
