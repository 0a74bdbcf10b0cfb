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

}  // namespace

// With the minutes open beside the board, the chat panel, open at the board's top right, stands
// next to them. Its shadow keeps its look while ink is drawn on the canvas below: a graphics
// effect over the canvas was drawn again over itself at each of the canvas's frames, into a hard
// grey band beside the panel.
TEST(ProgramLook, TheChatPanelsShadowStaysSoftWhileTheCanvasDraws) {
    PrivateDisplay display(1);
    const QString screen = display.name();
    ASSERT_FALSE(screen.isEmpty()) << "no Xvfb";
    VLTest::StandIn service;
    const auto run = start_program(service, screen, "onlooker", "shadow-board", {});
    const QRect canvas = place_board_window(screen, *run, 0);
    ASSERT_FALSE(canvas.isNull()) << run->out() << run->err();
    const QString folder = run->work_dir();
    const QRect toolBar(0, 0, canvas.right() + 1, canvas.top());

    const QPoint minutes =
        wait_for_picture(screen, folder, ":/assets/meeting_minutes.png", toolBar);
    ASSERT_FALSE(minutes.isNull()) << run->out() << run->err();
    click(screen, minutes);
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
