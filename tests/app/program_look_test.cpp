// The board window's look as a person sees it: the whole program on a screen of its own, its
// window placed, pressed with XTest and the screen captured, where what the board's OpenGL canvas
// and the widgets over it draw meet.
#include "app/app_fixture.h"
#include "app/program_run.h"
#include "app/program_screen.h"

#include "support/stand_in.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <memory>

using VLTest::capture_screen;
using VLTest::click;
using VLTest::draw_stroke;
using VLTest::inked_at;
using VLTest::place_board_window;
using VLTest::PrivateDisplay;
using VLTest::ProgramRun;
using VLTest::start_program;
using VLTest::wait_for_picture;

namespace {

// How much darker a pixel has to turn to count: far more than anti-aliasing or a blinking cursor
// at the edge of a glyph ever makes of one.
constexpr int kDarkerBy = 40;

// The pixels of the area that are darker in `after` than in `before` by that much at least.
int darkened(const QImage& before, const QImage& after, const QRect& area) {
    int found = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            found +=
                QColor(before.pixel(x, y)).lightness() - QColor(after.pixel(x, y)).lightness() >=
                kDarkerBy;
    return found;
}

// One program on a screen of its own, its board window at the screen's top left.
class ProgramLook : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(screen.isEmpty()) << "no Xvfb";
        run = start_program(service, screen, "onlooker", "look-board", {});
        canvas = place_board_window(screen, *run, 0);
        ASSERT_FALSE(canvas.isNull()) << run->out() << run->err();
        folder = run->work_dir();
        toolBar = QRect(0, 0, canvas.right() + 1, canvas.top());
    }
    // Presses the tool bar's button of that picture once it shows.
    void press(const char* resource) {
        const QPoint at = wait_for_picture(screen, folder, resource, toolBar);
        ASSERT_FALSE(at.isNull()) << resource << run->out() << run->err();
        click(screen, at);
    }

    PrivateDisplay display{1};
    const QString screen = display.name();
    VLTest::StandIn service;
    std::unique_ptr<ProgramRun> run;
    QRect canvas;
    QRect toolBar;
    QString folder;
};

}  // namespace

// With the minutes open beside the board, the chat panel, open at the board's top right, stands
// next to them. Its shadow keeps its look while ink is drawn on the canvas below: a graphics
// effect over the canvas was drawn again over itself at each of the canvas's frames, into a hard
// grey band beside the panel.
TEST_F(ProgramLook, TheChatPanelsShadowStaysSoftWhileTheCanvasDraws) {
    press(":/assets/meeting_minutes.png");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(
        wait_for_picture(screen, folder, ":/assets/meeting_minutes_checked.png", toolBar).isNull());

    // Above the strokes: the chat panel, its shadow and the minutes' left side.
    const QRect above(canvas.left(), canvas.top(), canvas.width(), canvas.height() * 4 / 10);
    // The panels settled: two captures a moment apart look alike.
    QImage before = capture_screen(screen, folder);
    ASSERT_TRUE(VLTest::wait_until(
        [&] {
            const QImage next = capture_screen(screen, folder);
            const bool settled = darkened(before, next, above) + darkened(next, before, above) < 40;
            before = next;
            return settled;
        },
        30000));

    // Strokes in the board's left half, where the canvas is while the minutes are open.
    const QRect left(canvas.left(), canvas.top(), canvas.width() / 2, canvas.height());
    for (int row = 5; row <= 7; ++row) draw_stroke(screen, left, row);
    QImage after;
    const bool inked = VLTest::wait_until(
        [&] {
            after = capture_screen(screen, folder);
            return inked_at(after, left, 7, 2);
        },
        30000);
    after.save(VLTest::screenshot("chat_shadow_beside_minutes.png"));
    ASSERT_TRUE(inked);
    EXPECT_LT(darkened(before, after, above), 40);
}

// The text editor and the invitation open as windows of their own over the board window, which
// they dim: the board still shows under their backdrop, dimmed, never black, where no window
// manager composites translucent windows; Escape leaves the board as it was.
TEST_F(ProgramLook, DialogsOverTheBoardDimItWithoutCompositing) {
    // In the window's corner, beside the left column's foot, outside any dialog's card.
    const QPoint corner(10, canvas.bottom() + 8);
    QImage shot;
    const auto lightness = [&] {
        shot = capture_screen(screen, folder);
        return QColor(shot.pixel(corner)).lightness();
    };
    ASSERT_TRUE(VLTest::wait_until([&] { return lightness() > 200; }, 30000));
    const int board = lightness();
    for (const char* button : {":/assets/tool_textinput.png", ":/assets/meeting_add.png"}) {
        SCOPED_TRACE(button);
        press(button);
        ASSERT_FALSE(HasFatalFailure());
        int dimmed = board;
        const bool shown = VLTest::wait_until(
            [&] {
                dimmed = lightness();
                return dimmed < board - 20;
            },
            30000);
        shot.save(VLTest::screenshot("dimmed_by_" + QString(button).section('/', -1)));
        ASSERT_TRUE(shown);
        EXPECT_GT(dimmed, 60);
        // Escape to the dialog, which may have shown only after the click gave the keyboard on.
        const QString under =
            VLTest::run_tool(screen, "xdotool",
                             {"mousemove", "--sync", QString::number(corner.x()),
                              QString::number(corner.y()), "getmouselocation", "--shell"})
                .section("WINDOW=", 1)
                .section('\n', 0, 0);
        VLTest::run_tool(screen, "xdotool", {"windowfocus", "--sync", under, "key", "Escape"});
        EXPECT_TRUE(VLTest::wait_until([&] { return lightness() >= board - 5; }, 30000));
    }
}
