// The program itself, as the front-end's stand-in would find it, against clients of its host
// link that no front-end is: each row resets the program's peak resident memory, runs one
// client to its end and reads the peak again; the program answers the next client afterwards.
// Then the program in a meeting, against floods its front-end and the meeting send.
#include "app/app_fixture.h"
#include "app/program_run.h"
#include "app/program_screen.h"
#include "app/raw_host_link_client.h"
#include "support/board_json.h"
#include "support/image_writer.h"
#include "support/stand_in.h"
#include "support/temp_dir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A figure of the program's memory in its status, in MB.
long status_mb(pid_t program, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(program) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size())) / 1024;
    return -1;
}

// The most memory the program held at once since the last reset, in MB.
long peak_mb(pid_t program) {
    return status_mb(program, "VmHWM:");
}

long resident_mb(pid_t program) {
    return status_mb(program, "VmRSS:");
}

void reset_peak(pid_t program) {
    std::ofstream("/proc/" + std::to_string(program) + "/clear_refs") << "5";
}

// How long a probe's answer may take: some milliseconds in an optimised build on a quiet machine,
// seconds under the sanitizers on a loaded one; a GUI thread stuck in a flood never answers. The
// answer's speed is host_link_bench's figure.
constexpr int kProbeAnswerMs = 20000;

// Host-link lines of a front-end script that ask for the session data again and again, each
// answer due within kProbeAnswerMs and told with a "probe answered" line.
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

// Probes that outlast any flood a row sends: at least ten minutes of them.
constexpr int kEndlessProbes = 6000;

// Probes answered after the flood was sent, whose answers waited for what the program still had
// to take in of it: the flood has been handled once they are.
constexpr int kProbesAfterFlood = 20;

// The most a flood may add to the program's peak resident memory once it has entered: some
// times what its pages and the messages in flight take (under 20 MB), short of a growth with it.
constexpr long kFloodMb = 64;

int probes_answered(const std::string& out) {
    int count = 0;
    for (auto at = out.find("probe answered"); at != std::string::npos;
         at = out.find("probe answered", at + 1))
        ++count;
    return count;
}

QString send_step(const QJsonObject& frame) {
    return "{\"send\": " + QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)) +
           "}";
}

// The front-end's requests to speak: 16,000 frames from a handful of accounts, then one frame
// naming 100,000 accounts; a probe after each thousand frames.
QString requests_flood() {
    QStringList steps;
    for (int i = 0; i < 16000; ++i) {
        steps << send_step(
            {{"method", "handle_req_for_presenter"},
             {"params", QJsonObject{{"actionValue", i},
                                    {"counterIds", QJsonArray{QString("asker-%1").arg(i % 5)}}}}});
        // The host link is probed throughout (a probe's wait also returns the runner to its
        // event loop: its steps follow one another on its stack).
        if (i % 1000 == 999) steps << probes(1);
    }
    QJsonArray ids;
    for (int i = 0; i < 100000; ++i) ids.append(QString("counter-%1").arg(i));
    steps << send_step({{"method", "handle_req_for_presenter"},
                        {"params", QJsonObject{{"actionValue", 1}, {"counterIds", ids}}}})
          << R"({"say": "flood sent"})";
    return steps.join('\n');
}

// A page as the board server sends it: no sender, its whole document.
std::string page_action(int number, int sum,
                        const nlohmann::json& widgets = nlohmann::json::array()) {
    const std::string none = "00000000-0000-0000-0000-000000000000";
    return nlohmann::json{{"packetType", 4},
                          {"_id", VLTest::idText(number)},
                          {"meetingId", "floods"},
                          {"senderId", none},
                          {"sessionId", none},
                          {"targetId", none},
                          {"isFragment", false},
                          {"hasMoreData", false},
                          {"bgColor", "#ffffffff"},
                          {"title", "page"},
                          {"pageNo", number},
                          {"pageSum", sum},
                          {"pageId", VLTest::idText(number)},
                          {"widgets", widgets}}
        .dump();
}

// A program of its own hosting the meeting: its front-end says "entered" once in, runs the script,
// says "row done" and stays. A small quarantine in place of the sanitizer's 256 MB lets the
// resident memory show what the program holds: a program in a meeting frees far more as it runs.
std::unique_ptr<VLTest::ProgramRun> start_host(const VLTest::StandIn& service,
                                               const QString& display, const char* account,
                                               const char* topic, const QString& script,
                                               VLTest::ProgramSetup setup = {}) {
    const char* options = std::getenv("ASAN_OPTIONS");
    setup.environment["ASAN_OPTIONS"] =
        std::string(options ? options : "") + ":quarantine_size_mb=4";
    setup.afterEntering = QString(R"({"say": "entered"})") + "\n" + script + "\n" +
                          R"({"say": "row done"})" + "\n" + R"({"sleep": 600000})";
    return VLTest::start_program(service, display, account, topic, setup);
}

// Every log the program wrote so far: its output and the log files under its home.
std::string program_logs(const VLTest::ProgramRun& run) {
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

// A sound server that accepts every connection (the kernel does, into the backlog) and never
// answers: the socket listens and nobody reads.
class StalledSoundServer {
public:
    explicit StalledSoundServer(const std::string& path) : m_socket(socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof(address.sun_path) - 1);
        bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(m_socket, 64);
    }
    ~StalledSoundServer() { close(m_socket); }
    StalledSoundServer(const StalledSoundServer&) = delete;
    StalledSoundServer& operator=(const StalledSoundServer&) = delete;

private:
    const int m_socket;
};

bool said(const VLTest::ProgramRun& run, const char* line) {
    return run.out().find(line) != std::string::npos;
}

// The colour of the participants' pictures, a little different in each so that no two files are
// the same.
constexpr QRgb kPictureGreen = 0x00c000;

// Pictures of a participant on the meeting's page, their files at the stand-in's file server: a
// grid of 6 x 5 places on the board, the n-th of `count` files made by `write`.
nlohmann::json picture_widgets(VLTest::StandIn& service, const VLTest::TempDir& folder, int count,
                               const char* suffix,
                               const std::function<void(const std::string&, uint32_t)>& write) {
    nlohmann::json widgets = nlohmann::json::array();
    for (int n = 0; n < count; ++n) {
        const std::string name = "picture-" + std::to_string(n) + suffix;
        const std::string path = folder.file(name);
        write(path, kPictureGreen + static_cast<uint32_t>(n));
        QFile file(QString::fromStdString(path));
        file.open(QIODevice::ReadOnly);
        const std::string md5 =
            QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex().toStdString();
        const std::string resourceId = VLTest::idText(6000 + n);
        service.serveFile(resourceId, path);
        nlohmann::json widget = VLTest::imageWidgetJson(VLTest::idText(7000 + n), n + 1);
        widget["left"] = 10 + n % 6 * 330;
        widget["top"] = 10 + n / 6 % 5 * 250;
        widget["resourceInfo"] =
            VLTest::resourceJson(resourceId, "Image", "C:\\files\\" + name, md5);
        widget["resourceInfo"]["name"] = name;
        widgets.push_back(widget);
    }
    return widgets;
}

}  // namespace

TEST(HostileClients, TheProgramsPeakMemoryStaysBoundedInEveryRow) {
    VLTest::ProgramRun run;
    // The sanitizer keeps freed memory aside for a while (256 MB by default): a smaller
    // quarantine lets the resident memory show what the program holds.
    const char* options = std::getenv("ASAN_OPTIONS");
    run.set_env("ASAN_OPTIONS", std::string(options ? options : "") + ":quarantine_size_mb=16");
    const QString data = run.home() + "/Documents/velorin/";
    QDir().mkpath(data);
    QFile settings(data + "settings.json");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("{\"x\": \"" + QByteArray(2 << 20, 'x') + "\"}");
    settings.close();
    run.start();
    ASSERT_TRUE(run.wait_alive()) << run.err();

    const struct {
        const char* name;
        std::function<void(VLTest::RawHostLinkClient&)> client;
    } rows[] = {
        {"one frame announcing 1,000 MB",
         [](VLTest::RawHostLinkClient& raw) {
             static const std::string chunk(1 << 16, 'x');
             if (raw.send_frame_head(1000ull << 20))
                 for (int sent = 0; sent < 4096 && raw.send_payload(chunk.data(), chunk.size());
                      ++sent) {
                 }
             raw.closed_by_server(3000);
         }},
        {"150 settings replies never read",
         [](VLTest::RawHostLinkClient& raw) {
             for (int i = 0; i < 150; ++i)
                 if (!raw.send_text(R"({"method": "load_global_settings"})")) break;
             raw.closed_by_server(60000);
         }},
        {"3,000 invitations",
         [](VLTest::RawHostLinkClient& raw) {
             for (int i = 0; i < 3000; ++i)
                 raw.send_text(R"({"method": "invite", "params": {"actionValue": "来吗"}})");
         }},
    };
    for (const auto& row : rows) {
        reset_peak(run.pid());
        const auto began = std::chrono::steady_clock::now();
        {
            VLTest::RawHostLinkClient raw(run.port(), 4096);
            ASSERT_TRUE(raw.upgraded()) << row.name;
            row.client(raw);
        }
        // The program serves the next client: it lived through the row and is not stuck in it.
        // Until it saw the last one go, a new client hears that it is a second one.
        bool answered = false;
        for (int attempt = 0; attempt < 100 && !answered; ++attempt) {
            VLTest::RawHostLinkClient next(run.port());
            next.send_text(R"({"method": "load_session_data"})");
            answered = next.next_frame(5000).find("on_session_data_loaded") != std::string::npos;
        }
        const long peak = peak_mb(run.pid());
        std::cout << "[ figures  ] program, " << row.name << ": "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - began)
                         .count()
                  << " ms, peak resident memory " << peak << " MB\n";
        EXPECT_TRUE(answered) << row.name;
        EXPECT_EQ(kill(run.pid(), 0), 0) << row.name;
        EXPECT_LT(peak, 350) << row.name;
    }
    int exit_code = -1;
    for (int attempt = 0; attempt < 100 && exit_code == -1; ++attempt) {
        VLTest::RawHostLinkClient last(run.port());
        last.send_text(R"({"method": "quit"})");
        exit_code = run.wait(300);
    }
    EXPECT_EQ(exit_code, 0) << run.err();
}

// The program in a meeting it hosts, driven by its front-end's stand-in, against floods of the
// meeting: each row runs a program of its own, whose peak resident memory since its start stays
// bounded while its front-end's probes of the host link are each answered, until the flood has
// been sent and handled.
TEST(HostileClients, TheProgramsPeakMemoryStaysBoundedInAMeetingsFloods) {
    VLTest::PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "no Xvfb";
    VLTest::StandIn service;
    const struct {
        const char* name;
        QString script;  // after entering, before the probes
        // Sends the flood and returns once it is sent.
        std::function<void(const VLTest::ProgramRun&)> meeting;
    } rows[] = {
        {"10,000 new pages, then 10,000 switches among three", "",
         [&service](const VLTest::ProgramRun&) {
             const std::string session =
                 VLTest::sessions_besides(service, {}).value(0).toStdString();
             std::vector<std::string> pages, switches;
             for (int i = 1; i <= 10000; ++i) pages.push_back(page_action(i, 10000));
             for (int i = 0; i < 10000; ++i) switches.push_back(page_action(1 + i % 3, 3));
             service.push(3, 3, pages, session);
             service.push(3, 3, switches, session);
         }},
        {"16,000 requests to speak, then one frame of 100,000 counter ids", requests_flood(),
         [](const VLTest::ProgramRun& run) {
             VLTest::wait_until(
                 [&run] { return said(run, "flood sent") || said(run, "script failed"); }, 180000);
         }},
    };
    for (const auto& row : rows) {
        const auto run = start_host(service, display.name(), "flood-host", "floods",
                                    row.script + "\n" + probes(kEndlessProbes));
        const auto said = [&run](const char* line) { return ::said(*run, line); };
        ASSERT_TRUE(
            VLTest::wait_until([&] { return said("entered") || said("script failed"); }, 90000))
            << row.name << run->out() << run->err();
        // Entering's own peak moves with the machine's load: the flood's is measured from here.
        reset_peak(run->pid());
        const long entered = resident_mb(run->pid());
        const auto began = std::chrono::steady_clock::now();
        row.meeting(*run);
        const int answered = probes_answered(run->out());
        EXPECT_TRUE(VLTest::wait_until(
            [&] {
                return probes_answered(run->out()) >= answered + kProbesAfterFlood ||
                       said("row done") || said("script failed");
            },
            180000))
            << row.name;
        EXPECT_FALSE(said("row done")) << row.name << ": the probes ended before the flood";
        const long peak = peak_mb(run->pid());
        std::cout << "[ figures  ] program in a meeting, " << row.name << ": "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - began)
                         .count()
                  << " ms, peak resident memory " << peak << " MB (" << entered
                  << " MB held once entered)\n";
        EXPECT_FALSE(said("script failed")) << row.name << "\n" << run->out();
        EXPECT_EQ(kill(run->pid(), 0), 0) << row.name;
        EXPECT_LT(peak - entered, kFloodMb) << row.name;
    }
}

// The program in a meeting whose page brings participants' pictures, each row a program of its
// own: its peak resident memory since its start stays bounded while the pictures are decoded and
// shown, its front-end's probes of the host link are each answered throughout, and the board
// shows the pictures.
TEST(HostileClients, TheProgramShowsHostilePicturesWithinItsMemoryAndAnswersThroughout) {
    VLTest::PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "no Xvfb";
    VLTest::StandIn service;
    VLTest::TempDir files;
    const QString folder = QString::fromStdString(files.path());
    constexpr int kSide = 7071;  // 50 megapixels
    constexpr long kPicturesMb = 250;
    const struct {
        const char* name;
        int count;
        const char* suffix;
        std::function<void(const std::string&, uint32_t)> write;
    } rows[] = {
        {"a 64 x 64 PNG with 200 MB of text", 1, ".png",
         [](const std::string& path, uint32_t rgb) {
             VLTest::writePlainPng(path, 64, 64, rgb, 200u << 20);
         }},
        {"30 PNGs of 7071 x 7071", 30, ".png",
         [](const std::string& path, uint32_t rgb) {
             VLTest::writePlainPng(path, kSide, kSide, rgb);
         }},
        {"10 progressive JPEGs of 7000 x 7000", 10, ".jpg",
         [](const std::string& path, uint32_t rgb) {
             VLTest::writePlainJpeg(path, 7000, 7000, rgb, true);
         }},
    };
    for (const auto& row : rows) {
        const nlohmann::json widgets =
            picture_widgets(service, files, row.count, row.suffix, row.write);
        const auto run = start_host(service, display.name(), "picture-host", "pictures",
                                    probes(300) + "\n" + R"({"longest_wait": "longest probe"})");
        const auto said = [&run](const char* line) { return ::said(*run, line); };
        ASSERT_TRUE(
            VLTest::wait_until([&] { return said("entered") || said("script failed"); }, 90000))
            << row.name << run->out() << run->err();
        const QRect canvas = VLTest::place_board_window(display.name(), *run, 0);
        const long entered = peak_mb(run->pid());
        const auto began = std::chrono::steady_clock::now();
        const std::string session = VLTest::sessions_besides(service, {}).value(0).toStdString();
        service.push(3, 3, page_action(1, 1, widgets), session);
        // Every picture shows, each where the page puts it, while the host link is probed.
        int shown = 0;
        const bool all = VLTest::wait_until(
            [&] {
                const QImage screen = VLTest::capture_screen(display.name(), folder);
                shown = VLTest::patch_of(screen, canvas, kPictureGreen).count;
                return shown > row.count * 1000 || said("row done");
            },
            180000);
        EXPECT_TRUE(all && !said("row done"))
            << row.name << ": " << shown << " pixels shown before the probes ended";
        EXPECT_TRUE(
            VLTest::wait_until([&] { return said("row done") || said("script failed"); }, 180000))
            << row.name;
        const long peak = peak_mb(run->pid());
        const std::string out = run->out();
        const size_t waited = out.find("longest probe ");
        const long longest = waited == std::string::npos ? -1 : std::stol(out.substr(waited + 14));
        std::cout << "[ figures  ] program showing " << row.name << ": "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - began)
                         .count()
                  << " ms, peak resident memory " << peak << " MB (" << entered
                  << " MB once entered), longest host-link answer " << longest << " ms\n";
        EXPECT_FALSE(said("script failed")) << row.name << "\n" << run->out();
        EXPECT_EQ(kill(run->pid(), 0), 0) << row.name;
        // What the pictures cost: the most a program of 150 MB may add under 400 MB. The largest
        // single need is a progressive JPEG's coefficients, all held until its last scan (2 bytes
        // a sample: 147 MB for 49 megapixels in colour).
        EXPECT_LT(peak - entered, kPicturesMb) << row.name;
    }
}

// The program in a meeting where a participant sends what no honest one would, each row a program
// of its own: it stays under 400 MB, its front-end's probes of the host link are each answered
// within a generous deadline throughout (the goal of a second is a benchmark's), and each refusal
// is logged once, with its count.
TEST(HostileClients, TheProgramRefusesAHostileParticipantsContentAndAnswersThroughout) {
    VLTest::PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "no Xvfb";
    VLTest::StandIn service;
    VLTest::TempDir folder;
    StalledSoundServer stalled(folder.file("stalled-sound"));
    const auto text_widget = [](int n, std::string text) {
        nlohmann::json widget = VLTest::widgetJson("TextWidget", VLTest::idText(8000 + n), n + 1);
        widget["text"] = std::move(text);
        return widget;
    };
    const struct {
        const char* name;
        std::function<nlohmann::json()> widgets;
        std::map<std::string, std::string> environment;
        const char* refusal;  // logged exactly once; none for ""
    } rows[] = {
        {"a text block of 10 MB",
         [&] { return nlohmann::json::array({text_widget(0, std::string(10u << 20, 'w'))}); },
         {},
         "of 10485760 characters refused"},
        {"100,000 text widgets on a page",
         [&] {
             nlohmann::json widgets = nlohmann::json::array();
             for (int n = 0; n < 100000; ++n) widgets.push_back(text_widget(n, "w"));
             return widgets;
         },
         {},
         ""},
        {"a sound server that accepts and never answers, at entry",
         [&] { return nlohmann::json::array({text_widget(0, "w")}); },
         {{"PULSE_SERVER", "unix:" + folder.file("stalled-sound")}},
         ""},
    };
    for (const auto& row : rows) {
        VLTest::ProgramSetup setup;
        setup.environment = row.environment;
        const auto run =
            start_host(service, display.name(), "hostile-host", "hostile",
                       probes(100) + "\n" + R"({"longest_wait": "longest probe"})",
                       setup);
        const auto said = [&run](const char* line) { return ::said(*run, line); };
        ASSERT_TRUE(
            VLTest::wait_until([&] { return said("entered") || said("script failed"); }, 90000))
            << row.name << run->out() << run->err();
        VLTest::place_board_window(display.name(), *run, 0);
        const long entered = peak_mb(run->pid());
        const auto began = std::chrono::steady_clock::now();
        const std::string session = VLTest::sessions_besides(service, {}).value(0).toStdString();
        service.push(3, 3, page_action(1, 1, row.widgets()), session);
        EXPECT_TRUE(
            VLTest::wait_until([&] { return said("row done") || said("script failed"); }, 180000))
            << row.name;
        const long peak = peak_mb(run->pid());
        const std::string out = run->out();
        const size_t waited = out.find("longest probe ");
        const long longest = waited == std::string::npos ? -1 : std::stol(out.substr(waited + 14));
        std::cout << "[ figures  ] program against " << row.name << ": "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - began)
                         .count()
                  << " ms, peak resident memory " << peak << " MB (" << entered
                  << " MB once entered), longest host-link answer " << longest << " ms\n";
        EXPECT_FALSE(said("script failed")) << row.name << "\n" << out;
        EXPECT_EQ(kill(run->pid(), 0), 0) << row.name;
        // What the row costs: the most a program of 150 MB may add under 400 MB (the sanitizer's
        // own share makes the program larger than it is).
        EXPECT_LT(peak - entered, 250) << row.name;
        if (*row.refusal)
            EXPECT_EQ(occurrences(program_logs(*run), row.refusal), 1u) << row.name;
    }
}
