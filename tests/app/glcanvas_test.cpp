/*
 * Sends synthetic Qt events to a glcanvas and compares what reaches a recording engine through
 * whiteboardsvc. CanvasTest works on a canvas without a room and covers input, drops, rendering
 * and export; CanvasInRoomTest enters a room first, so that permission mode and roles decide who
 * draws. A last test checks the geometry the wrapper gives its canvas. Positions reach the engine
 * as fractions of the canvas, so on 1200 x 800 the point (300, 200) arrives as 0.25, 0.25, and the
 * clock is fixed so that times can be compared too.
 */
#include "app/board_fixture.h"
#include "app/recording_board_engine.h"

#include "model/room.h"
#include "model/user.h"
#include "service/mediaboardsvc.h"
#include "service/meetingsvc.h"
#include "service/whiteboardsvc.h"
#include "support/pdf_writer.h"
#include "util/checksums.h"
#include "widget/glcanvas.h"
#include "widget/glcanvaswrapper.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QMimeData>
#include <QMouseEvent>
#include <QTabletEvent>
#include <QTest>
#include <QTouchEvent>
#include <QUuid>
#include <QWheelEvent>

#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

using mardusk::velorin::service::mediaboardsvc;
using mardusk::velorin::service::meetingsvc;
using mardusk::velorin::service::whiteboardsvc;
namespace model = mardusk::velorin::model;
using mardusk::velorin::widget::glcanvas;
using mardusk::velorin::widget::glcanvaswrapper;
using VLTest::RecordingBoardEngine;

namespace {

// An epoch time whose low 32 bits are what the engine receives.
constexpr qint64 kNow = 0x123456789aLL;
// Dropping what lies above the low 32 bits of 0x123456789a leaves 0x3456789a, which still fits a
// positive int.
constexpr int kNowLow32 = 0x3456789a;

// Gives each test a canvas of 1200 x 800 with a fixed clock, and helpers that build one Qt event
// and deliver it synchronously, so the engine's record can be read as soon as a helper returns.
class CanvasTest : public VLTest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        make_canvas();
    }
    void make_canvas() {
        // The new canvas is built before the old one is destroyed. The record is cleared after
        // both, so that neither leaves a call in it.
        canvas = std::make_unique<glcanvas>("PRIMARY", nullptr, &board, [] { return kNow; });
        canvas->resize(1200, 800);
        engine.inputs.clear();
        engine.calls.clear();
    }
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseEventSource source = Qt::MouseEventNotSynthesized) {
        // Qt reports the buttons still down after the event, so a release has none. The same
        // position serves as local, window and screen position.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
        QMouseEvent event(type, at, at, at, button, held, modifiers, source);
        QApplication::sendEvent(canvas.get(), &event);
    }
    bool wheel(QPoint pixels, QPoint angle, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(300, 200), QPointF(300, 200), pixels, angle, Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        // Events start out accepted; ignoring this one first makes the returned value the canvas's
        // own decision.
        event.ignore();
        QApplication::sendEvent(canvas.get(), &event);
        return event.isAccepted();
    }
    void touch(QEvent::Type type, const QList<QTouchEvent::TouchPoint>& points) {
        static QTouchDevice* device = QTest::createTouchDevice();
        Qt::TouchPointStates states;
        // The event's state is the union of its points' states, as one update can move a point and
        // lift another.
        for (const auto& point : points) states |= point.state();
        QTouchEvent event(type, device, Qt::NoModifier, states, points);
        QApplication::sendEvent(canvas.get(), &event);
    }
    static QTouchEvent::TouchPoint point(int id, QPointF at, qreal pressure,
                                         Qt::TouchPointState state) {
        QTouchEvent::TouchPoint touchPoint(id);
        touchPoint.setPos(at);
        touchPoint.setPressure(pressure);
        touchPoint.setState(state);
        return touchPoint;
    }
    void tablet(QEvent::Type type, QPointF at, qreal pressure) {
        // The stylus id is wider than 32 bits; the pen samples are expected to carry 7 as their
        // point id.
        QTabletEvent event(type, at, at, QTabletEvent::Stylus, QTabletEvent::Pen, pressure, 0, 0, 0,
                           0, 0, Qt::NoModifier, 0x700000007LL, Qt::LeftButton,
                           type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton);
        QApplication::sendEvent(canvas.get(), &event);
    }

    // The canvas comes last so that it is destroyed first: on its way out it still calls the
    // engine through the board.
    RecordingBoardEngine engine;
    whiteboardsvc board{&engine};
    std::unique_ptr<glcanvas> canvas;
};

// One expected sample. In the rows below, source is 4 for the mouse, 2 for touch, 1 for the pen,
// 24 for Ctrl with the right button and 48 for Ctrl with the wheel. Phase is 0 for a press, 1 for
// a move, 2 for a release, 9 for a move with nothing pressed and 10 for the wheel. The factor is 0
// except for the wheel.
struct Sample {
    int source, phase, pointId;
    float x, y, pressure;
    double factor;
};

// Every kind of input, each on a fresh canvas of 1200 x 800 with drawing allowed unless the row
// takes it away.
TEST_F(CanvasTest, InputBecomesTheEngineSamplesOfItsKind) {
    const QPointF centre(600, 400);
    const QPointF quarter(300, 200);
    const struct {
        const char* what;
        std::function<void()> act;
        std::vector<Sample> expected;
    } cases[] = {
        {"Ctrl + right press",
         [&] { mouse(QEvent::MouseButtonPress, centre, Qt::RightButton, Qt::ControlModifier); },
         {{24, 0, 0, 0.5f, 0.5f, 0.5f, 0}}},
        {"move without a button, then a left stroke",
         [&] {
             // A move with no button held is reported as well, under a phase of its own. The mouse
             // has no pressure, so its samples carry 0.5.
             mouse(QEvent::MouseMove, quarter, Qt::NoButton);
             mouse(QEvent::MouseButtonPress, quarter, Qt::LeftButton);
             mouse(QEvent::MouseMove, centre, Qt::LeftButton);
             mouse(QEvent::MouseButtonRelease, centre, Qt::LeftButton);
         },
         {{4, 9, 0, 0.25f, 0.25f, 0.5f, 0},
          {4, 0, 0, 0.25f, 0.25f, 0.5f, 0},
          {4, 1, 0, 0.5f, 0.5f, 0.5f, 0},
          {4, 2, 0, 0.5f, 0.5f, 0.5f, 0}}},
        {"Ctrl + wheel by angle, then by pixels; without Ctrl nothing",
         [&] {
             // An angle of 120 is expected as 2 to the power 1/4, or 1.189207. Given 240 pixels as
             // well, the pixels decide, and the factor is 2 to the power -1, or 0.5. Without Ctrl
             // the event stays unaccepted and sends no sample.
             EXPECT_TRUE(wheel({}, {0, 120}, Qt::ControlModifier));
             EXPECT_TRUE(wheel({0, 240}, {0, 120}, Qt::ControlModifier));
             EXPECT_FALSE(wheel({}, {0, 120}, Qt::NoModifier));
         },
         {{48, 10, 0, 0.25f, 0.25f, 0.5f, 1.189207}, {48, 10, 0, 0.25f, 0.25f, 0.5f, 0.5}}},
        {"touch: each point with its id, pressures above 1 as 0.5",
         [&] {
             touch(QEvent::TouchBegin, {point(3, quarter, 1.5, Qt::TouchPointPressed),
                                        point(4, centre, 0.25, Qt::TouchPointPressed)});
             // Point 4 lifts while point 3 moves, so one event yields samples of two phases. The
             // touch end then carries point 3 alone.
             touch(QEvent::TouchUpdate, {point(3, centre, 0.75, Qt::TouchPointMoved),
                                         point(4, centre, 0.25, Qt::TouchPointReleased)});
             touch(QEvent::TouchEnd, {point(3, centre, 0.75, Qt::TouchPointReleased)});
         },
         {{2, 0, 3, 0.25f, 0.25f, 0.5f, 0},
          {2, 0, 4, 0.5f, 0.5f, 0.25f, 0},
          {2, 1, 3, 0.5f, 0.5f, 0.75f, 0},
          {2, 2, 4, 0.5f, 0.5f, 0.25f, 0},
          {2, 2, 3, 0.5f, 0.5f, 0.75f, 0}}},
        {"mouse made from touch",
         [&] {
             // The touch itself already gives samples; taking the mouse events the system makes
             // from it as well would draw the same stroke twice.
             mouse(QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::NoModifier,
                   Qt::MouseEventSynthesizedBySystem);
             mouse(QEvent::MouseMove, quarter, Qt::LeftButton, Qt::NoModifier,
                   Qt::MouseEventSynthesizedBySystem);
         },
         {}},
        {"permission mode, not presenting: mouse and touch refused, the pen draws",
         [&] {
             // No presenter is known here, so permission mode takes drawing away from mouse and
             // touch.
             canvas->permmode_changed(true);
             mouse(QEvent::MouseButtonPress, centre, Qt::LeftButton);
             mouse(QEvent::MouseMove, quarter, Qt::NoButton);
             touch(QEvent::TouchBegin, {point(1, centre, 0.5, Qt::TouchPointPressed)});
             tablet(QEvent::TabletPress, quarter, 0.75);
             tablet(QEvent::TabletMove, centre, 0.75);
             // The pen owns the canvas while it is down.
             mouse(QEvent::MouseMove, quarter, Qt::NoButton);
             // The pressure of 0 is passed on as it is: the 0.5 that replaces a pressure above 1
             // does not apply.
             tablet(QEvent::TabletRelease, centre, 0);
         },
         {{1, 0, 7, 0.25f, 0.25f, 0.75f, 0},
          {1, 1, 7, 0.5f, 0.5f, 0.75f, 0},
          {1, 2, 7, 0.5f, 0.5f, 0.0f, 0}}},
        {"a release and a move delivered while a press closes the menus: in Qt's order",
         [&] {
             // The flag is shared because the connection lives as long as the canvas, beyond this
             // lambda's own frame.
             auto nested = std::make_shared<bool>(false);
             QObject::connect(canvas.get(), &glcanvas::on_input_begin, canvas.get(), [&, nested] {
                 // The events sent below re-enter the canvas, and the second press raises the
                 // signal again; the flag lets the nested pair through once.
                 if (std::exchange(*nested, true)) return;
                 mouse(QEvent::MouseButtonRelease, quarter, Qt::LeftButton);
                 mouse(QEvent::MouseMove, centre, Qt::NoButton);
             });
             // The nested release and move are delivered before this call returns, yet the engine
             // must get the press first, then the release, then the move.
             mouse(QEvent::MouseButtonPress, quarter, Qt::LeftButton);
             mouse(QEvent::MouseButtonPress, centre, Qt::LeftButton);
             mouse(QEvent::MouseButtonRelease, centre, Qt::LeftButton);
         },
         {{4, 0, 0, 0.25f, 0.25f, 0.5f, 0},
          {4, 2, 0, 0.25f, 0.25f, 0.5f, 0},
          {4, 9, 0, 0.5f, 0.5f, 0.5f, 0},
          {4, 0, 0, 0.5f, 0.5f, 0.5f, 0},
          {4, 2, 0, 0.5f, 0.5f, 0.5f, 0}}},
        {"a release that never came: the stroke ends where it was before the next move",
         [&] {
             mouse(QEvent::MouseButtonPress, quarter, Qt::LeftButton);
             // A move with no button held while a stroke is open shows that the release was lost.
             // The stroke ends at its last point, 0.25, and the move follows as an ordinary one at
             // 0.5.
             mouse(QEvent::MouseMove, centre, Qt::NoButton);
             mouse(QEvent::MouseButtonPress, centre, Qt::LeftButton);
             mouse(QEvent::MouseButtonRelease, centre, Qt::LeftButton);
         },
         {{4, 0, 0, 0.25f, 0.25f, 0.5f, 0},
          {4, 2, 0, 0.25f, 0.25f, 0.5f, 0},
          {4, 9, 0, 0.5f, 0.5f, 0.5f, 0},
          {4, 0, 0, 0.5f, 0.5f, 0.5f, 0},
          {4, 2, 0, 0.5f, 0.5f, 0.5f, 0}}},
        {"drawing taken away mid-stroke: the next move ends it, later ones send nothing",
         [&] {
             mouse(QEvent::MouseButtonPress, quarter, Qt::LeftButton);
             // Here the closing sample lies where the next move arrives, at 0.5, unlike the lost
             // release above, which closes at the old point. The open stroke still gets its end,
             // so the engine is not left in the middle of one.
             canvas->permmode_changed(true);
             mouse(QEvent::MouseMove, centre, Qt::LeftButton);
             mouse(QEvent::MouseMove, quarter, Qt::LeftButton);
             mouse(QEvent::MouseButtonRelease, quarter, Qt::LeftButton);
         },
         {{4, 0, 0, 0.25f, 0.25f, 0.5f, 0}, {4, 2, 0, 0.5f, 0.5f, 0.5f, 0}}},
    };
    for (const auto& c : cases) {
        // A fresh canvas keeps an open stroke, the permission mode or a connection of one row from
        // reaching the next.
        make_canvas();
        c.act();
        // Stops the test on a wrong count, since the loop below indexes the record by the expected
        // size.
        ASSERT_EQ(engine.inputs.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            const auto& got = engine.inputs[i];
            const Sample& want = c.expected[i];
            EXPECT_EQ(got.screen, "PRIMARY") << c.what;
            EXPECT_EQ(got.source, want.source) << c.what << " #" << i;
            EXPECT_EQ(got.phase, want.phase) << c.what << " #" << i;
            EXPECT_EQ(got.pointId, want.pointId) << c.what << " #" << i;
            EXPECT_FLOAT_EQ(got.x, want.x) << c.what << " #" << i;
            EXPECT_FLOAT_EQ(got.y, want.y) << c.what << " #" << i;
            EXPECT_FLOAT_EQ(got.pressure, want.pressure) << c.what << " #" << i;
            // The expected factor is rounded to six decimals, so it is compared with a tolerance.
            EXPECT_NEAR(got.wheelFactor, want.factor, 1e-6) << c.what << " #" << i;
            EXPECT_EQ(got.time, kNowLow32) << c.what;
        }
    }
}

// The local user in a room: whether drawing is allowed follows the permission mode and the
// local user's presenter role, as the meeting service announces them.
class CanvasInRoomTest : public VLTest::BoardTest {
protected:
    // The room is entered before the canvas is built, so the canvas starts with a current room and
    // a local user in place.
    void SetUp() override {
        BoardTest::SetUp();
        ASSERT_TRUE(enter());
        canvas = std::make_unique<glcanvas>("PRIMARY", nullptr, &board, [] { return kNow; });
        canvas->resize(1200, 800);
    }
    // A mouse stroke, and whether it reached the engine.
    bool draws() {
        // The release follows the press in every case, so no stroke stays open into the next step;
        // one sample is enough to count as drawing.
        engine.inputs.clear();
        for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(10, 10), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(canvas.get(), &event);
        }
        return !engine.inputs.empty();
    }
    static void set_permission(bool on) {
        // The room is changed before the signal goes out, so a listener that looks at the room on
        // hearing it finds the new mode.
        mediaboardsvc::instance()->current_room()->set_permission_mode(on);
        emit meetingsvc::instance()->on_permission_mode(on);
    }

    RecordingBoardEngine engine;
    whiteboardsvc board{&engine};
    std::unique_ptr<glcanvas> canvas;
};

TEST_F(CanvasInRoomTest, InPermissionModeOnlyThePresenterDraws) {
    auto self = mediaboardsvc::instance()->self_user();
    ASSERT_TRUE(self);
    // The steps build on one another: each starts from the role and the mode the earlier ones
    // left, so their order is part of the test.
    const struct {
        const char* step;
        std::function<void()> act;
        bool draws;
    } steps[] = {
        {"host, permission on", [] { set_permission(true); }, false},
        {"made presenter", [&] { self->set_role(model::role_presenter); }, true},
        {"permission switched on again while presenting", [] { set_permission(true); }, true},
        {"presenter role taken away", [&] { self->set_role(model::role_host); }, false},
        {"permission off", [] { set_permission(false); }, true},
        {"a role change outside permission mode changes nothing",
         [&] { self->set_role(model::role_invitee); }, true},
        {"presenter when permission goes on",
         [&] {
             self->set_role(model::role_presenter);
             set_permission(true);
         },
         true},
        {"the presenter role passes to another user",
         [&] {
             // The local user loses the role first; the signal then names u2, and a presenter
             // other than the local user must not switch drawing back on here.
             self->set_role(model::role_host);
             emit meetingsvc::instance()->on_user_role_changed("u2", model::role_presenter);
         },
         false},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(draws(), step.draws) << step.step;
    }
}

// A null size leaves the format out altogether, which differs from a size of "0". The caller owns
// the result.
QMimeData* cloud_item(const QByteArray& width, const QByteArray& height) {
    auto* data = new QMimeData;
    data->setData("resourceId", "R");
    data->setData("name", "n");
    data->setData("checkSum", "c");
    if (!width.isNull()) data->setData("width", width);
    if (!height.isNull()) data->setData("height", height);
    return data;
}

QMimeData* urls(const QString& url) {
    auto* data = new QMimeData;
    data->setUrls({QUrl(url)});
    return data;
}

TEST_F(CanvasTest, DroppedCloudItemsAreSizedToTheCanvas) {
    // Worked out on 1200 x 800: 50 x 400 doubles to 100 x 800, giving 100/1200 = 0.0833333 and
    // 800/800 = 1. A width of 0 becomes 800, giving 0.666667, beside 400/800 = 0.5. For 1600 x
    // 1000 the longer side comes down to 800, two thirds of 1200, so the item is halved to 800 x
    // 500, giving 0.666667 and 0.625.
    const struct {
        QByteArray width, height;
        const char* expected;
    } cases[] = {
        // The shorter side is brought up to 100 pixels.
        {"50", "400", "dropResource(R, n, c, 0.5, 0.5, 0.0833333, 1)"},
        // A side of 0 (a document's drag) takes its default.
        {"0", "400", "dropResource(R, n, c, 0.5, 0.5, 0.666667, 0.5)"},
        // A negative side is refused: nothing is placed.
        {"-50", "400", nullptr},
        {"50", "-400", nullptr},
        {"0", "-1", nullptr},
        // No size: 800 x 600, which fits in two thirds of the canvas.
        {QByteArray(), QByteArray(), "dropResource(R, n, c, 0.5, 0.5, 0.666667, 0.75)"},
        // Larger than two thirds of the canvas's longer side: scaled down to it.
        {"1600", "1000", "dropResource(R, n, c, 0.5, 0.5, 0.666667, 0.625)"},
    };
    for (const auto& c : cases) {
        engine.calls.clear();
        std::unique_ptr<QMimeData> data(cloud_item(c.width, c.height));
        QDragEnterEvent enter(QPoint(600, 400), Qt::CopyAction, data.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(canvas.get(), &enter);
        // The sizes are not judged on entering: even an item whose drop will be refused is
        // accepted here.
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(600, 400), Qt::CopyAction, data.get(), Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(canvas.get(), &drop);
        EXPECT_EQ(drop.isAccepted(), c.expected != nullptr)
            << c.width.data() << " x " << c.height.data();
        // The whole list is compared, so a refused item must leave it empty and an accepted one
        // must be placed once.
        EXPECT_EQ(engine.calls, c.expected ? QStringList{c.expected} : QStringList())
            << c.width.data() << " x " << c.height.data();
    }
}

TEST_F(CanvasTest, DraggedUrlsAreJudgedByExtensionAndOnlyLocalFilesAreDropped) {
    // A directory with an accepted extension passes the check on entering, which goes by the name,
    // and has to be refused at the drop.
    QDir(m_workDir.path().c_str()).mkdir("folder.pdf");
    VLTest::writePdf(m_workDir.file("A.PDF"));
    const QString local = QString::fromStdString(m_workDir.file("A.PDF"));
    const struct {
        QString url;
        bool enters, dropped;
    } cases[] = {
        {QUrl::fromLocalFile(local).toString(), true, true},
        {"http://127.0.0.1:1/picture.png", true, false},
        {QUrl::fromLocalFile(local + ".txt").toString(), false, false},
        // Readable by nobody as a file: refused without an engine call.
        {QUrl::fromLocalFile(QString::fromStdString(m_workDir.file("folder.pdf"))).toString(), true,
         false},
        {QUrl::fromLocalFile(QString::fromStdString(m_workDir.file("missing.jpg"))).toString(),
         true, false},
    };
    for (const auto& c : cases) {
        engine.calls.clear();
        std::unique_ptr<QMimeData> data(urls(c.url));
        QDragEnterEvent enter(QPoint(300, 200), Qt::CopyAction, data.get(), Qt::LeftButton,
                              Qt::NoModifier);
        // Ignored beforehand, so that an accepted event was accepted by the canvas.
        enter.ignore();
        QApplication::sendEvent(canvas.get(), &enter);
        EXPECT_EQ(enter.isAccepted(), c.enters) << c.url.toStdString();
        QDropEvent drop(QPointF(300, 200), Qt::CopyAction, data.get(), Qt::LeftButton,
                        Qt::NoModifier);
        drop.ignore();
        QApplication::sendEvent(canvas.get(), &drop);
        EXPECT_EQ(drop.isAccepted(), c.dropped) << c.url.toStdString();
        // A refused drop must not have called the engine by the time the event returns; the rest
        // of the loop is for the accepted file.
        if (!c.dropped) {
            EXPECT_TRUE(engine.calls.isEmpty()) << c.url.toStdString();
            continue;
        }
        // The file goes in a box of 500 x 350 canvas pixels at the drop point, named by a new
        // id, under its checksum.
        ASSERT_TRUE(VLTest::wait_until([&] { return engine.calls.size() == 1; }));
        // Takes what follows the first bracket, cuts off the closing one and splits at the commas.
        // This works as long as no argument contains a comma and a space.
        const QStringList args = engine.calls[0].section('(', 1).chopped(1).split(", ");
        ASSERT_EQ(args.size(), 8) << engine.calls[0].toStdString();
        EXPECT_TRUE(engine.calls[0].startsWith("dropLocalFile("));
        // 36 characters are a UUID with its hyphens and without braces.
        EXPECT_EQ(args[0].size(), 36);
        EXPECT_FALSE(QUuid(args[0]).isNull());
        EXPECT_EQ(args[1], "A.PDF");
        EXPECT_EQ(args[2], mardusk::velorin::util::file_md5_hex(local));
        // The drop at (300, 200) gives 0.25 and 0.25; the box gives 500/1200 = 0.416667 and
        // 350/800 = 0.4375.
        EXPECT_EQ(args.mid(4), QStringList({"0.25", "0.25", "0.416667", "0.4375"}));
    }
}

// Rendering runs in the canvas's own GL context under Xvfb. The canvas renders when the engine
// asks for a frame, from any thread, at most one frame per interval; with nothing asked, and
// while hidden, it neither renders nor asks the engine anything. The bounds are upper ones over
// measured windows: a loaded machine only makes them easier to keep.
TEST_F(CanvasTest, RendersWhenTheEngineAsksAndSleepsWhileNothingChanges) {
    canvas->resize(200, 100);
    canvas->show();
    ASSERT_TRUE(VLTest::wait_until(
        [&] { return engine.calls.contains("createScreen(0, PRIMARY, 200, 100)"); }));
    EXPECT_TRUE(engine.calls.contains("createRenderer(1)"));
    // The renderer has to be initialised before a screen is created on it.
    EXPECT_LT(engine.calls.indexOf("initializeRenderer()"),
              engine.calls.indexOf("createScreen(0, PRIMARY, 200, 100)"));
    ASSERT_TRUE(engine.render_callback);
    ASSERT_TRUE(VLTest::wait_until([&] { return engine.calls.contains("render(PRIMARY)"); }));
    const auto renders = [&] { return engine.calls.count("render(PRIMARY)"); };
    // Frames and engine calls over a window of wall time.
    struct Window {
        int renders;
        int polls;
        qint64 ms;
    };
    // Measures what happens while during() runs and for ms afterwards. The wait runs the event
    // loop, without which a requested frame could not be drawn, and the real elapsed time is
    // returned because it can exceed ms.
    const auto window = [&](const std::function<void()>& during, int ms) {
        const int rendered = renders();
        const int polled = engine.refresh_polls;
        QElapsedTimer clock;
        clock.start();
        during();
        QTest::qWait(ms);
        return Window{renders() - rendered, engine.refresh_polls - polled, clock.elapsed()};
    };
    // The thread is joined before this returns, so the requests have all been made, though their
    // frames may still be waiting for the event loop.
    const auto from_another_thread = [&](int requests) {
        std::thread engineThread([&] {
            for (int i = 0; i < requests; ++i) engine.render_callback();
        });
        engineThread.join();
    };

    // Nothing changes for a second: a late expose of the window at most.
    const Window idle = window([] {}, 1000);
    EXPECT_LE(idle.renders, 1);
    EXPECT_LE(idle.polls, 2) << "the canvas polls an engine that asks for nothing";

    // The engine asks from its own thread and wants frames: frames come, one per 16 ms at most.
    engine.refresh_wanted = true;
    const int beforeWanted = renders();
    QElapsedTimer clock;
    clock.start();
    from_another_thread(1);
    EXPECT_TRUE(VLTest::wait_until([&] { return renders() >= beforeWanted + 10; }));
    // The allowance of two covers a frame at either end of the measured time: after 160 ms at 16
    // ms a frame, up to 12 are accepted.
    EXPECT_LE(renders() - beforeWanted, clock.elapsed() / glcanvas::kFrameIntervalMs + 2);
    engine.refresh_wanted = false;
    // Waits until 100 ms pass without a frame, so that one still on its way is not counted against
    // the next window.
    ASSERT_TRUE(VLTest::wait_until([&] {
        const int rendered = renders();
        QTest::qWait(100);
        return renders() == rendered;
    }));

    // A flood of requests for a screen that wants no frame draws none.
    EXPECT_EQ(window([&] { from_another_thread(10000); }, 200).renders, 0);

    // Hidden, the canvas draws nothing and asks nothing, whatever the engine wants; shown again,
    // it draws what was asked meanwhile.
    canvas->hide();
    engine.refresh_wanted = true;
    const Window hidden = window([&] { from_another_thread(1); }, 300);
    EXPECT_EQ(hidden.renders, 0);
    EXPECT_EQ(hidden.polls, 0);
    canvas->show();
    // Counted after show() has returned, so the frame awaited below is a later one.
    const int shownAgain = renders();
    EXPECT_TRUE(VLTest::wait_until([&] { return renders() > shownAgain; }));
    engine.refresh_wanted = false;

    // The engine may still ask after the canvas is gone: nobody is reached.
    const std::function<void()> request = engine.render_callback;
    // request is a copy of the callback, so it can be called below whatever the teardown does to
    // the engine's own.
    canvas.reset();
    // Guards the subtraction below, which needs at least two recorded calls.
    ASSERT_GE(engine.calls.size(), 2);
    EXPECT_EQ(engine.calls.mid(engine.calls.size() - 2),
              QStringList({"releaseScreen(PRIMARY)", "releaseRenderer()"}));
    request();
    // If the late request had queued anything for the destroyed canvas, it would be delivered
    // during this wait.
    QTest::qWait(50);
}

TEST_F(CanvasTest, TheCardExportSavesTheFrameBufferAsJpeg) {
    canvas->resize(200, 100);
    canvas->show();
    // The export reads a frame buffer, so the test waits until the canvas has set up its screen.
    ASSERT_TRUE(VLTest::wait_until(
        [&] { return engine.calls.contains("createScreen(0, PRIMARY, 200, 100)"); }));
    const QString path = QString::fromStdString(m_workDir.file("card.jpg"));
    EXPECT_TRUE(canvas->export_card(path));
    QImageReader reader(path);
    // The reader detects the format from the file's content here, so a picture of another kind
    // named card.jpg would not pass.
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), QSize(200, 100));
    // The parent directory does not exist, and the failure to write must come back as false.
    EXPECT_FALSE(
        canvas->export_card(QString::fromStdString(m_workDir.file("no/such/dir/card.jpg"))));
}

TEST(CanvasWrapper, KeepsTheBoardsAspectRatioCentred) {
    RecordingBoardEngine engine;
    whiteboardsvc board(&engine);
    glcanvaswrapper wrapper(nullptr, &board, [] { return kNow; });
    wrapper.show();
    // Before the board reports its size: the default board's.
    wrapper.resize(1000, 400);
    ASSERT_TRUE(VLTest::wait_until([&] { return wrapper.size() == QSize(1000, 400); }));
    // The default ratio is 1.6: a height of 400 allows a width of 640, and the remaining 360
    // pixels are split into 180 on either side.
    EXPECT_EQ(wrapper.canvas()->geometry(), QRect(180, 0, 640, 400));

    emit board.size_changed(1000, 1000);
    ASSERT_TRUE(VLTest::wait_until(
        [&] { return wrapper.canvas()->geometry() == QRect(300, 0, 400, 400); }));
    // 2048 to 1280 is 1.6 again, but now the width is the limit: 1000/1.6 = 625, and half of the
    // remaining 375 is 187.5, rounded to 188.
    emit board.size_changed(2048, 1280);
    wrapper.resize(1000, 1000);
    EXPECT_TRUE(VLTest::wait_until([&] {
        return wrapper.canvas()->geometry() == QRect(0, 188, 1000, 625);
    })) << wrapper.canvas()->geometry().x()
        << "," << wrapper.canvas()->geometry().y();
    // A malformed report changes nothing.
    emit board.size_changed(0, 1280);
    // Gives a delayed change of layout time to show before the geometry is compared.
    QTest::qWait(50);
    EXPECT_EQ(wrapper.canvas()->geometry(), QRect(0, 188, 1000, 625));
}

}  // namespace
