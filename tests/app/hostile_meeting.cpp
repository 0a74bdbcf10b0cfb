#include "app/hostile_meeting.h"

#include "app/app_fixture.h"
#include "app/meeting_window_art.h"
#include "support/board_json.h"
#include "support/image_writer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPoint>
#include <QRect>
#include <QStringList>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

namespace VLTest {

namespace {

// The flood row: how long it floods, the probes that outlast it, and how long the honest strokes
// it leaves queued behind the flood may take to show once it ended.
constexpr int kFloodSeconds = 60;
constexpr int kFloodProbes = 700;
constexpr int kFloodDrainMs = 180000;

// A figure of the program's memory in its status, in MB.
long status_mb(pid_t program, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(program) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size())) / 1024;
    return -1;
}

nlohmann::json text_widget(int n, std::string text) {
    nlohmann::json widget = widgetJson("TextWidget", idText(8000 + n), n + 1);
    widget["text"] = std::move(text);
    return widget;
}

}  // namespace

std::string attendees_message(const std::vector<std::string>& accounts,
                              const std::string& headPic) {
    nlohmann::json attendees = nlohmann::json::array();
    for (const auto& account : accounts)
        attendees.push_back({{"accountId", account},
                             {"nickName", "attendee " + account},
                             {"headPic", headPic},
                             {"privilege", 1},
                             {"isOnline", 1},
                             {"sessionId", ""}});
    const nlohmann::json document = {
        {"fileGroupId", "hostile"}, {"width", 0}, {"height", 0}, {"pageSummariesVOList", {}}};
    return nlohmann::json{{"attendees", attendees}, {"documentVO", {document}}}.dump();
}

long peak_mb(pid_t program) {
    return status_mb(program, "VmHWM:");
}

long resident_mb(pid_t program) {
    return status_mb(program, "VmRSS:");
}

void reset_peak(pid_t program) {
    std::ofstream("/proc/" + std::to_string(program) + "/clear_refs") << "5";
}

QString probes(int count) {
    QStringList steps;
    for (int i = 0; i < count; ++i)
        steps
            << R"({"send": {"method": "load_session_data"}})"
            << QString(R"({"expect": "on_session_data_loaded", "within": %1})").arg(kProbeAnswerMs)
            << R"({"say": "probe answered"})"
            << R"({"sleep": 100})";
    return steps.join('\n');
}

int probes_answered(const std::string& out) {
    return static_cast<int>(occurrences(out, "probe answered"));
}

long longest_probe(const std::string& out) {
    const size_t at = out.find("longest probe ");
    return at == std::string::npos ? -1 : std::stol(out.substr(at + 14));
}

std::string page_action(int number, int sum, const nlohmann::json& widgets) {
    const std::string none = "00000000-0000-0000-0000-000000000000";
    return nlohmann::json{
        {"packetType", 4},          {"_id", idText(number)}, {"meetingId", "floods"},
        {"senderId", none},         {"sessionId", none},     {"targetId", none},
        {"isFragment", false},      {"hasMoreData", false},  {"bgColor", "#ffffffff"},
        {"title", "page"},          {"pageNo", number},      {"pageSum", sum},
        {"pageId", idText(number)}, {"widgets", widgets}}
        .dump();
}

std::unique_ptr<ProgramRun> start_host(const StandIn& service, const QString& display,
                                       const char* account, const char* topic,
                                       const QString& script, ProgramSetup setup) {
    const char* options = std::getenv("ASAN_OPTIONS");
    setup.environment["ASAN_OPTIONS"] =
        std::string(options ? options : "") + ":quarantine_size_mb=4";
    setup.afterEntering = QString(R"({"say": "entered"})") + "\n" + script + "\n" +
                          R"({"say": "row done"})" + "\n" + R"({"sleep": 600000})";
    return start_program(service, display, account, topic, setup);
}

bool said(const ProgramRun& run, const char* line) {
    return run.out().find(line) != std::string::npos;
}

std::string program_logs(const ProgramRun& run) {
    std::string text = run.out() + run.err();
    QDirIterator files(run.home(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (!path.contains("log")) continue;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) text += file.readAll().toStdString();
    }
    return text;
}

size_t occurrences(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

StalledSoundServer::StalledSoundServer(const std::string& path)
    : m_socket(socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    // Room for every connection of every program of a stage: one refused for a full backlog
    // would fail at once instead of waiting.
    listen(m_socket, SOMAXCONN);
}

StalledSoundServer::~StalledSoundServer() {
    close(m_socket);
}

HostileStage::HostileStage()
    : m_displayName(m_display.name()), m_stalled(m_folder.file("stalled-sound")) {
    // The loudspeaker button's picture, looked for on the screen.
    init_meeting_window_art();
    m_sound.started();
    answer_sound(true);
    writeFile(m_folder.file("huge-screen.gif"), gifOnScreen(3000, 3000));
    m_service.serveFile("huge-screen-head", m_folder.file("huge-screen.gif"));
}

std::vector<HostileContent> HostileStage::contents(const std::string& filter) {
    const auto page = [this](nlohmann::json widgets) {
        return [this, widgets = std::move(widgets)](const std::string& session, const ProgramRun&,
                                                    const QRect&) {
            m_service.push(3, 3, page_action(1, 1, widgets), session);
            return true;
        };
    };
    // The widgets past the bound are never read: of the fewest members, so that the page stays
    // under the largest message a session takes (16 MB), past which it is dropped whole.
    nlohmann::json manyWidgets = nlohmann::json::array();
    for (int n = 0; n < 100000; ++n)
        manyWidgets.push_back(n < 1000 ? text_widget(n, "w")
                                       : nlohmann::json{{"widgetType", "TextWidget"},
                                                        {"_id", idText(8000 + n)},
                                                        {"text", "w"}});
    const std::string headPic = "http://127.0.0.1:" + m_service.portText() +
                                "/FileServer/resource/download?resourceId=huge-screen-head";
    std::vector<HostileContent> all = {
        {"a text block of 10 MB",
         {},
         page(nlohmann::json::array({text_widget(0, std::string(10u << 20, 'w'))})),
         "of 10485760 characters refused"},
        {"100,000 text widgets on a page",
         {},
         page(std::move(manyWidgets)),
         "99000 of 100000 widgets refused"},
        {"a sound server that accepts and never answers, at entry",
         {{"PULSE_SERVER", "unix:" + m_folder.file("stalled-sound")}},
         page(nlohmann::json::array({text_widget(0, "w")})),
         ""},
        {"100 attendees whose head picture is a GIF of a 3000 x 3000 screen",
         {},
         [this, headPic](const std::string& session, const ProgramRun&, const QRect&) {
             std::vector<std::string> accounts;
             for (int n = 0; n < 100; ++n) accounts.push_back("attendee-" + std::to_string(n));
             m_service.push(2, 10, attendees_message(accounts, headPic), session);
             return true;
         },
         "a picture of 3000 x 3000 refused"},
        // Each click waited for the server's reply limit (2 s) on the GUI thread: twenty of them
        // outlast any generous deadline of an answer.
        {"a sound server that stops answering before 20 clicks of the loudspeaker button",
         {{"PULSE_SERVER", "unix:" + m_folder.file("sound-link")}},
         [this](const std::string&, const ProgramRun&, const QRect& canvas) {
             const QString folder = QString::fromStdString(m_folder.path());
             // Shown so once the server answered: the button is usable.
             const QPoint at =
                 wait_for_picture(m_displayName, folder, ":/assets/audio_open_blue.png",
                                  QRect(0, 0, canvas.left(), canvas.bottom() + 100));
             if (at.isNull()) return false;
             answer_sound(false);
             run_tool(m_displayName, "xdotool",
                      {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()),
                       "click", "--repeat", "20", "--delay", "300", "1"});
             return true;
         },
         ""},
        // Each stroke holds the flooder's work behind it while it waits for its end; past the
        // waiting bound a receiver once dropped every sender's waiting work and asked for the
        // page at every overflow, as long as the flood lasted.
        {"a minute of strokes that never end beside an honest drawer",
         {},
         [this](const std::string& session, const ProgramRun&, const QRect&) {
             m_flood = flood_beside_honest_drawer(m_service, session, kFloodSeconds);
             return m_flood.sent;
         },
         "",
         kFloodProbes,
         [this](const ProgramRun& run, const QRect& canvas) { return flood_outcome(run, canvas); }},
    };
    std::vector<HostileContent> chosen;
    for (auto& content : all)
        if (std::string(content.name).find(filter) != std::string::npos)
            chosen.push_back(std::move(content));
    return chosen;
}

std::string HostileStage::flood_outcome(const ProgramRun& run, const QRect& canvas) {
    const QString folder = QString::fromStdString(m_folder.path()) + "/";
    int shown = 0;
    QImage screen;
    // What the flood left queued in the link is read before the last honest strokes show.
    wait_until(
        [&] {
            screen = capture_screen(m_displayName, folder);
            shown = red_patches(screen, canvas);
            return shown == m_flood.honestStrokes;
        },
        kFloodDrainMs);
    if (shown != m_flood.honestStrokes) {
        screen.save(screenshot("flood-beside-honest-drawer.png"));
        return std::to_string(shown) + " of the honest participant's " +
               std::to_string(m_flood.honestStrokes) + " strokes shown (see " +
               screenshot("flood-beside-honest-drawer.png").toStdString() + ")";
    }
    // Each pass of the waiting bound drops the flooder's waiting work and says so; a flood this
    // slow stays under the bound on most machines, so only the figure is told.
    std::cout << "[ figures  ] the waiting bound passed "
              << occurrences(program_logs(run), "received actions outgrew")
              << " times, the page asked for " << m_flood.pageRequests << " times in "
              << kFloodSeconds << " s of flood\n";
    // Past the waiting bound the program asks for the page, which holds what it dropped: once a
    // period of the hub's (10 s) at most, whatever causes them.
    if (m_flood.pageRequests > kFloodSeconds / 10 + 1)
        return "the page asked for " + std::to_string(m_flood.pageRequests) + " times";
    return "";
}

void HostileStage::answer_sound(bool answering) {
    // A new link renamed over the old one: a program never finds none.
    const std::string link = m_folder.file("sound-link");
    const std::string next = link + ".next";
    std::remove(next.c_str());
    if (symlink((answering ? m_sound.socket_path() : m_folder.file("stalled-sound")).c_str(),
                next.c_str()) == 0)
        std::rename(next.c_str(), link.c_str());
}

HostileStage::Figures HostileStage::run(const HostileContent& content, int probeCount) {
    Figures figures;
    ProgramSetup setup;
    setup.environment = content.environment;
    setup.engineWarnings = true;
    const auto program = start_host(m_service, m_displayName, "hostile-host", "hostile",
                                    probes(std::max(probeCount, content.probes)) + "\n" +
                                        R"({"longest_wait": "longest probe"})",
                                    setup);
    wait_until([&] { return said(*program, "entered") || said(*program, "script failed"); }, 90000);
    figures.entered = said(*program, "entered");
    if (!figures.entered) {
        figures.out = program->out() + program->err();
        return figures;
    }
    const QRect canvas = place_board_window(m_displayName, *program, 0);
    figures.enteredMb = peak_mb(program->pid());
    const auto began = std::chrono::steady_clock::now();
    const std::string session = sessions_besides(m_service, {}).value(0).toStdString();
    figures.sent = content.send(session, *program, canvas);
    figures.finished = wait_until(
        [&] { return said(*program, "row done") || said(*program, "script failed"); }, 180000);
    answer_sound(true);
    figures.elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - began)
                            .count();
    figures.peakMb = peak_mb(program->pid());
    figures.out = program->out();
    figures.longestAnswerMs = longest_probe(figures.out);
    figures.scriptFailed = said(*program, "script failed");
    figures.alive = kill(program->pid(), 0) == 0;
    if (content.outcome && figures.alive) figures.problem = content.outcome(*program, canvas);
    if (*content.refusal) figures.refusals = occurrences(program_logs(*program), content.refusal);
    return figures;
}

}  // namespace VLTest
