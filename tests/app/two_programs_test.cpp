#include "app/app_fixture.h"
#include "app/panel_fixture.h"
#include "app/program_run.h"

#include "support/source_path.h"
#include "support/stand_in.h"
#include "view/chatpanel.h"
#include "widget/commandbar.h"
#include "widget/commandwidget.h"
#include "widget/meetauthoribar.h"
#include "widget/meettoolbar.h"
#include "widget/meetwindow.h"
#include "widget/vlmeettipswnd.h"
#include "widget/vlwidgethead.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRect>
#include <QTest>
#include <QTextEdit>

#include <cstdlib>
#include <memory>

using VLTest::ProgramRun;
using namespace mardusk::velorin::widget;
namespace view = mardusk::velorin::view;

static void init_meeting_window_art() {
    Q_INIT_RESOURCE(meeting_window);
}

namespace {

// The board windows side by side on a screen of their own, at their size of 990 x 660, with
// the canvas of a 2048 x 1280 board at (60, 62, 930, 581) in each, right of the meeting window's
// left column and below its tool bar.
constexpr int kSecondWindowLeft = 1000;
const QRect kCanvasInWindow(60, 62, 930, 581);

// An X server of the test's own: the XTest pointer then disturbs no other test's windows.
class PrivateDisplay {
public:
    PrivateDisplay() {
        // Xvfb picks a free display number and writes it to the descriptor.
        m_server.start("Xvfb",
                       {"-displayfd", "1", "-screen", "0", "2000x700x24", "-nolisten", "tcp"});
        if (m_server.waitForReadyRead(20000))
            m_name = ":" + QString::fromLatin1(m_server.readLine()).trimmed();
    }
    ~PrivateDisplay() {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }
    QString name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

QString run_tool(const QString& display, const QString& program, const QStringList& arguments) {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display);
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    tool.waitForFinished(30000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// One program with its own front-end stand-in, which logs in and enters the shared board; the
// first to enter hosts it.
std::unique_ptr<ProgramRun> start_program(const VLTest::StandIn& service, const QString& display,
                                          const QString& account,
                                          const QString& topic = "shared-ink") {
    auto run = std::make_unique<ProgramRun>();
    run->set_env("DISPLAY", display.toStdString());
    const QString server = QString("127.0.0.1:%1").arg(service.port());
    run->write_config("velorin.json",
                      QString(R"({"server": {"file": "http://%1", "sdk": "ws://%1", "sdkapi": )"
                              R"("http://%1", "biz": "http://%1"}})")
                          .arg(server));
    run->write_config("logService.json", R"({"default":{"DebugLevel":2,"OutPut":[]}})");
    for (const char* chain : {"localInputChain.json", "remoteInputChain.json"})
        run->write_config(chain, QString::fromStdString(VLTest::readFile(
                                     VLTest::sourcePath(std::string("config/") + chain))));
    const QString script = QString(R"({"login": {"accountId": "%1"}}
{"expect": "on_login_succeeded", "within": 40000}
{"enter": {"topicId": "%2", "accountId": "%1"}}
{"expect": "on_enter_mediaboard_succeeded", "within": 40000}
{"sleep": 600000}
)")
                               .arg(account, topic);
    VLTest::writeFile((run->work_dir() + "script.jsonl").toStdString(), script.toStdString());
    run->use_front_end(VLTest::builtProgram("web/web"));
    run->set_env("VELORIN_WEB_SCRIPT", (run->work_dir() + "script.jsonl").toStdString());
    run->set_env("VELORIN_WEB_SERVICE", "http://" + server.toStdString());
    run->start();
    return run;
}

// The program's board window, once it shows, moved to its place on the screen: its canvas there.
QRect place_board_window(const QString& display, const ProgramRun& run, int left) {
    QString window;
    VLTest::wait_until(
        [&] {
            // Titled with the meeting's time once the board is entered.
            window = run_tool(display, "xdotool",
                              {"search", "--all", "--onlyvisible", "--pid",
                               QString::number(run.pid()), "--name", "\\["})
                         .section('\n', 0, 0);
            return !window.isEmpty();
        },
        60000);
    if (window.isEmpty()) return QRect();
    run_tool(display, "xdotool", {"windowmove", "--sync", window, QString::number(left), "0"});
    return kCanvasInWindow.translated(left, 0);
}

// Screenshots stay in the build tree, beside the test binary.
QString screenshot(const QString& name) {
    return QCoreApplication::applicationDirPath() + "/" + name;
}

QImage capture_screen(const QString& display, const QString& folder) {
    const QString file = folder + "screen.png";
    run_tool(display, "import", {"-window", "root", file});
    return QImage(file);
}

// A horizontal stroke through the canvas's middle, from a fifth to four fifths of its width,
// pressed with XTest events.
void draw_stroke(const QString& display, const QRect& canvas, int rowFraction) {
    const int y = canvas.top() + canvas.height() * rowFraction / 10;
    QStringList arguments{
        "mousemove",        "--sync",    QString::number(canvas.left() + canvas.width() / 5),
        QString::number(y), "mousedown", "1"};
    for (int step = 1; step <= 24; ++step)
        arguments << "sleep"
                  << "0.02"
                  << "mousemove"
                  << "--sync"
                  << QString::number(canvas.left() + canvas.width() / 5 +
                                     step * canvas.width() * 3 / 5 / 24)
                  << QString::number(y);
    arguments << "mouseup"
              << "1";
    run_tool(display, "xdotool", arguments);
}

// Whether the stroke's row in that canvas is inked at its i-th of nine marks along the drag.
bool inked_at(const QImage& screen, const QRect& canvas, int rowFraction, int i) {
    const int y = canvas.top() + canvas.height() * rowFraction / 10;
    const QRgb background = screen.pixel(canvas.left() + canvas.width() / 2, y - 40);
    const int x = canvas.left() + canvas.width() / 5 + i * canvas.width() * 3 / 5 / 10;
    for (int dy = -3; dy <= 3; ++dy)
        if (screen.pixel(x, y + dy) != background) return true;
    return false;
}

// The stroke drawn in `from` shows in both canvases along the same row, with the page's own
// colour well beside it: inked at the same marks, at least over the drag's first half. How far
// towards its end point the ink reaches depends on how the moves were coalesced on the way.
bool shows_stroke_in_both(const QImage& screen, const QRect& from, const QRect& to,
                          int rowFraction) {
    for (const QRect& canvas : {from, to}) {
        const int y = canvas.top() + canvas.height() * rowFraction / 10;
        const int x = canvas.left() + canvas.width() / 2;
        if (screen.pixel(x, y + 40) != screen.pixel(x, y - 40)) return false;
    }
    constexpr int kSureMarks = 5;
    for (int i = 1; i < 10; ++i) {
        const bool drawn = inked_at(screen, from, rowFraction, i);
        if (drawn != inked_at(screen, to, rowFraction, i)) return false;
        if (i <= kSureMarks && !drawn) return false;
    }
    return true;
}

TEST(TwoPrograms, InkDrawnInOneProgramAppearsInTheOther) {
    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "no Xvfb";
    const QString screen_name = display.name();
    ASSERT_FALSE(run_tool(screen_name, "sh", {"-c", "command -v xdotool import"}).isEmpty())
        << "xdotool and ImageMagick's import come with scripts/setup";
    VLTest::StandIn service;
    const auto first = start_program(service, screen_name, "painter-a");
    const auto second = start_program(service, screen_name, "painter-b");
    const QRect firstCanvas = place_board_window(screen_name, *first, 0);
    ASSERT_FALSE(firstCanvas.isNull()) << first->out() << first->err();
    const QRect secondCanvas = place_board_window(screen_name, *second, kSecondWindowLeft);
    ASSERT_FALSE(secondCanvas.isNull()) << second->out() << second->err();
    const QString folder = first->work_dir();

    // Both boards show their page, blank, before anyone draws.
    QImage screen;
    ASSERT_TRUE(VLTest::wait_until(
        [&] {
            screen = capture_screen(screen_name, folder);
            return !screen.isNull() && !inked_at(screen, firstCanvas, 6, 1) &&
                   screen.pixel(firstCanvas.center()) == screen.pixel(secondCanvas.center());
        },
        20000));

    // Below the chat panel, open at the board's top right.
    draw_stroke(screen_name, firstCanvas, 6);
    EXPECT_TRUE(VLTest::wait_until(
        [&] {
            screen = capture_screen(screen_name, folder);
            return shows_stroke_in_both(screen, firstCanvas, secondCanvas, 6);
        },
        20000));
    screen.save(screenshot("two_programs_first_stroke.png"));

    draw_stroke(screen_name, secondCanvas, 7);
    EXPECT_TRUE(VLTest::wait_until(
        [&] {
            screen = capture_screen(screen_name, folder);
            return shows_stroke_in_both(screen, secondCanvas, firstCanvas, 7);
        },
        20000));
    screen.save(screenshot("two_programs_second_stroke.png"));
}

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
    // The close button of the tip that tells the host the permission mode is on.
    QRect tipClose;
};

MeetingPlaces meeting_places() {
    init_meeting_window_art();
    VLTest::register_panel_art();
    MeetWindow probe(new QWidget);
    probe.resize(MeetWindow::kNormalWidth, MeetWindow::kNormalHeight);
    probe.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&probe));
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
    probe.windowStatusChanged(status_listener);
    QTest::qWait(100);
    places.speakingState =
        place(probe.authori_bar()->speaking_bar()->find_button(ButtonType::speaking_state));
    VLMeetTipsWnd tip(&probe, QString::fromUtf8("开启权限成功! 你可以点击头像，设置主讲人！"));
    tip.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&tip));
    QPushButton* close = tip.head()->close_button();
    places.tipClose = QRect(close->mapTo(&tip, MeetWindow::kPermissionTipOffset), close->size());
    return places;
}

void click(const QString& display, const QPoint& at) {
    run_tool(
        display, "xdotool",
        {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

// Whether two pictures of a button show the same look: the chat panel's shadow, when it shows,
// tints them by a few levels.
bool same_look(const QImage& one, const QImage& other) {
    constexpr int kShadowTint = 12;
    if (one.size() != other.size()) return false;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x) {
            const QRgb a = one.pixel(x, y), b = other.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > kShadowTint ||
                std::abs(qGreen(a) - qGreen(b)) > kShadowTint ||
                std::abs(qBlue(a) - qBlue(b)) > kShadowTint)
                return false;
        }
    return true;
}

// Types characters that the keyboard map does not have. xdotool would map each to a spare key
// only while it presses it, and a program may read the key after the map changed back: the keys
// are bound for good first.
void type_chinese(const QString& display, const QStringList& keysyms) {
    // Key codes the X server's own map leaves free.
    constexpr int kFirstSpareKey = 248;
    QStringList bindings;
    for (int i = 0; i < keysyms.size(); ++i)
        bindings << "-e" << QString("keycode %1 = %2").arg(kFirstSpareKey + i).arg(keysyms[i]);
    run_tool(display, "xmodmap", bindings);
    QTest::qWait(500);
    run_tool(display, "xdotool", QStringList{"key", "--delay", "150"} + keysyms);
}

// Moves the pointer off both windows, so that no button shows its hover look.
void rest_pointer(const QString& display) {
    run_tool(display, "xdotool", {"mousemove", "--sync", "995", "690"});
}

// The bounds of the speaking-request rows' green in that area of the screen; null when none.
QRect request_rows(const QImage& screen, const QRect& area) {
    const QRgb accent = qRgb(79, 193, 176);
    QRect found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((screen.pixel(x, y) & RGB_MASK) == (accent & RGB_MASK)) found |= QRect(x, y, 1, 1);
    return found;
}

// The middle of the last word of a request row: its right-hand button ("同意").
QPoint last_word(const QImage& screen, const QRect& row) {
    const QRgb accent = screen.pixel(row.right(), row.center().y());
    // Inside the rounded corners every column of the row is green but where text is.
    const auto has_text = [&](int x) {
        for (int y = row.top() + 6; y <= row.bottom() - 6; ++y)
            if (screen.pixel(x, y) != accent) return true;
        return false;
    };
    int right = row.right();
    while (right > row.left() && !has_text(right)) --right;
    // Gaps between the glyphs of one word are narrower than this.
    constexpr int kWordGap = 5;
    int left = right;
    for (int gap = 0; left > row.left() && gap < kWordGap; --left)
        gap = has_text(left - 1) ? 0 : gap + 1;
    return QPoint((left + kWordGap + right) / 2, row.center().y());
}

bool stand_in_received(VLTest::StandIn& service, const std::string& kind,
                       const std::vector<std::string>& parts) {
    return service.waitFor([&](const nlohmann::json& records) {
        for (const auto& record : records) {
            if (record.value("kind", "") != kind) continue;
            const std::string text = record.dump();
            bool all = true;
            for (const std::string& part : parts) all = all && text.find(part) != std::string::npos;
            if (all) return true;
        }
        return false;
    });
}

// Host A and member B on one board: B's chat reaches A's closed panel as a preview; B asks to
// speak, A grants it from the request row, and B presents.
TEST(TwoPrograms, AChatAndARequestToSpeakReachTheHost) {
    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "no Xvfb";
    const QString screen_name = display.name();
    ASSERT_FALSE(run_tool(screen_name, "sh", {"-c", "command -v xdotool import"}).isEmpty())
        << "xdotool and ImageMagick's import come with scripts/setup";
    const MeetingPlaces places = meeting_places();
    VLTest::StandIn service;
    const auto host = start_program(service, screen_name, "host-a", "people");
    ASSERT_FALSE(place_board_window(screen_name, *host, 0).isNull()) << host->out() << host->err();
    const auto member = start_program(service, screen_name, "member-b", "people");
    ASSERT_FALSE(place_board_window(screen_name, *member, kSecondWindowLeft).isNull())
        << member->out() << member->err();
    const QPoint atMember(kSecondWindowLeft, 0);
    const QString folder = host->work_dir();
    const auto capture = [&] { return capture_screen(screen_name, folder); };
    const auto at = [](const QImage& screen, const QRect& area) { return screen.copy(area); };
    QImage screen;

    // Both lay out their tool bars alike, with the chat open; the host closes its chat.
    ASSERT_TRUE(VLTest::wait_until(
        [&] {
            screen = capture();
            return !screen.isNull() &&
                   same_look(at(screen, places.pen), at(screen, places.pen.translated(atMember))) &&
                   at(screen, places.chatPanel) != at(screen, places.chatPanel.translated(0, 300));
        },
        30000));
    const QImage chatOpen = at(screen, places.mainChat);
    click(screen_name, places.mainChat.center());
    rest_pointer(screen_name);
    ASSERT_TRUE(
        VLTest::wait_until([&] { return !same_look(at(capture(), places.mainChat), chatOpen); }));
    QTest::qWait(500);
    screen = capture();
    const QImage chatClosed = at(screen, places.mainChat);
    const QImage noChat = at(screen, places.chatPanel);

    // B says hello; A's panel previews it collapsed, its top 60 rows only, then hides again.
    click(screen_name, atMember + places.chatInput.center());
    type_chinese(screen_name, {"U4F60", "U597D"});  // 你好
    run_tool(screen_name, "xdotool", {"key", "Return"});
    const QRect collapsed(QPoint(0, 0), QSize(view::chatpanel::kWidth, 60));
    // Past the panel's shadow.
    const QRect below = QRect(QPoint(0, 0), places.chatPanel.size()).adjusted(0, 60 + 60, 0, 0);
    QElapsedTimer shown;
    ASSERT_TRUE(VLTest::wait_until(
        [&] {
            screen = capture();
            const QImage panel = at(screen, places.chatPanel);
            return panel.copy(collapsed) != noChat.copy(collapsed) &&
                   panel.copy(below) == noChat.copy(below);
        },
        20000))
        << member->out();
    shown.start();
    screen.save(screenshot("two_programs_chat.png"));
    ASSERT_TRUE(
        VLTest::wait_until([&] { return at(screen = capture(), places.chatPanel) == noChat; }));
    // Seen late by up to a capture's time, gone after 3 s.
    EXPECT_GT(shown.elapsed(), 1500);
    // The panel's shadow gone with it, the button shows the unread look.
    const QImage unread = at(screen, places.mainChat);
    EXPECT_FALSE(same_look(unread, chatClosed));
    click(screen_name, places.mainChat.center());
    rest_pointer(screen_name);
    EXPECT_TRUE(
        VLTest::wait_until([&] { return same_look(at(capture(), places.mainChat), chatOpen); }));

    // A switches the permission mode on and closes the tip that says so; B becomes a listener
    // and asks to speak.
    const QImage noTip = at(capture(), places.tipClose);
    click(screen_name, places.permission.center());
    rest_pointer(screen_name);
    ASSERT_TRUE(VLTest::wait_until([&] { return at(capture(), places.tipClose) != noTip; }));
    click(screen_name, places.tipClose.center());
    rest_pointer(screen_name);
    ASSERT_TRUE(VLTest::wait_until(
        [&] {
            screen = capture();
            return !same_look(at(screen, places.pen.translated(atMember)), at(screen, places.pen));
        },
        20000));
    click(screen_name, atMember + places.speakingState.center());
    rest_pointer(screen_name);
    EXPECT_TRUE(stand_in_received(service, "meetingNotice",
                                  {"host-a", "handle_req_for_presenter", "member-b"}));
    const QRect lowerBoard(kCanvasInWindow.left(), kCanvasInWindow.center().y(),
                           kCanvasInWindow.width(), kCanvasInWindow.height() / 2);
    QRect row;
    ASSERT_TRUE(VLTest::wait_until(
        [&] {
            screen = capture();
            row = request_rows(screen, lowerBoard);
            return !row.isNull();
        },
        20000));
    screen.save(screenshot("two_programs_request.png"));
    EXPECT_EQ(row.size(), QSize(310, 40));

    click(screen_name, last_word(screen, row));
    rest_pointer(screen_name);
    EXPECT_TRUE(stand_in_received(service, "request",
                                  {"/MeetingServer/meeting/reviewSpeakerRequest",
                                   "meetingSpeakerRequestId=1&reviewStatus=1"}));
    EXPECT_TRUE(VLTest::wait_until([&] { return request_rows(capture(), lowerBoard).isNull(); }));
    // B presents: its main tool bar is back, ending as A's.
    EXPECT_TRUE(VLTest::wait_until(
        [&] {
            screen = capture();
            return same_look(at(screen, places.pen.translated(atMember)), at(screen, places.pen));
        },
        20000));
    screen.save(screenshot("two_programs_presenter.png"));
}

}  // namespace
