// The program itself, as the front-end's stand-in would find it, against clients of its host
// link that no front-end is: each row resets the program's peak resident memory, runs one
// client to its end and reads the peak again; the program answers the next client afterwards.
// Then the program in a meeting, against floods its front-end and the meeting send.
#include "app/app_fixture.h"
#include "app/hostile_meeting.h"
#include "app/program_run.h"
#include "app/program_screen.h"
#include "app/raw_host_link_client.h"
#include "support/board_json.h"
#include "support/image_writer.h"
#include "support/stand_in.h"
#include "support/temp_dir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using VLTest::page_action;
using VLTest::peak_mb;
using VLTest::probes;
using VLTest::probes_answered;
using VLTest::reset_peak;
using VLTest::resident_mb;
using VLTest::said;
using VLTest::start_host;

namespace {

// A deadline many times the second a probe's answer is to take, which a GUI thread held by a
// hostile participant's content still passes.
constexpr long kAnswerDeadlineMs = 15000;

// Probes of the refusal rows: half a minute of them at least, through what each row does.
constexpr int kRowProbes = 300;

// Probes that outlast any flood a row sends: at least ten minutes of them.
constexpr int kEndlessProbes = 6000;

// Probes answered after the flood was sent (or the pictures shown), whose answers waited for what
// the program still had to take in of it: the hostile work has been handled once they are.
constexpr int kProbesAfterFlood = 20;

// The most a flood may add to the program's peak resident memory once it has entered: some
// times what its pages and the messages in flight take (under 20 MB), short of a growth with it.
constexpr long kFloodMb = 64;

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
        const auto said = [&run](const char* line) { return VLTest::said(*run, line); };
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
        const auto run =
            start_host(service, display.name(), "picture-host", "pictures", probes(kEndlessProbes));
        const auto said = [&run](const char* line) { return VLTest::said(*run, line); };
        ASSERT_TRUE(
            VLTest::wait_until([&] { return said("entered") || said("script failed"); }, 90000))
            << row.name << run->out() << run->err();
        const QRect canvas = VLTest::place_board_window(display.name(), *run, 0);
        const long entered = peak_mb(run->pid());
        const auto began = std::chrono::steady_clock::now();
        const std::string session = VLTest::sessions_besides(service, {}).value(0).toStdString();
        service.push(3, 3, page_action(1, 1, widgets), session);
        // Every picture shows, each where the page puts it, while the host link is probed; then
        // more probes are answered, each within its deadline, after the pictures' work.
        int shown = 0;
        EXPECT_TRUE(VLTest::wait_until(
            [&] {
                const QImage screen = VLTest::capture_screen(display.name(), folder);
                shown = VLTest::patch_of(screen, canvas, kPictureGreen).count;
                return shown > row.count * 1000 || said("script failed");
            },
            180000))
            << row.name << ": " << shown << " pixels shown";
        const int answered = probes_answered(run->out());
        EXPECT_TRUE(VLTest::wait_until(
            [&] {
                return probes_answered(run->out()) >= answered + kProbesAfterFlood ||
                       said("script failed");
            },
            180000))
            << row.name;
        const long peak = peak_mb(run->pid());
        std::cout << "[ figures  ] program showing " << row.name << ": "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - began)
                         .count()
                  << " ms, peak resident memory " << peak << " MB (" << entered
                  << " MB once entered)\n";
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
// within a generous deadline throughout (the goal of a second is hostile_answer_bench's), each
// refusal is logged once, with its count, and what an honest participant drew beside a flood all
// shows.
TEST(HostileClients, TheProgramRefusesAHostileParticipantsContentAndAnswersThroughout) {
    VLTest::HostileStage stage;
    ASSERT_FALSE(stage.display().isEmpty()) << "no Xvfb";
    for (const auto& content : stage.contents()) {
        const auto figures = stage.run(content, kRowProbes);
        ASSERT_TRUE(figures.entered) << content.name << figures.out;
        EXPECT_TRUE(figures.sent) << content.name;
        std::cout << "[ figures  ] program against " << content.name << ": " << figures.elapsedMs
                  << " ms, peak resident memory " << figures.peakMb << " MB (" << figures.enteredMb
                  << " MB once entered), longest host-link answer " << figures.longestAnswerMs
                  << " ms\n";
        EXPECT_TRUE(figures.finished) << content.name;
        EXPECT_FALSE(figures.scriptFailed) << content.name << "\n" << figures.out;
        EXPECT_TRUE(figures.alive) << content.name;
        // What the row costs: the most a program of 150 MB may add under 400 MB (the sanitizer's
        // own share makes the program larger than it is).
        EXPECT_LT(figures.peakMb - figures.enteredMb, 250) << content.name;
        EXPECT_GE(figures.longestAnswerMs, 0) << content.name;
        EXPECT_LT(figures.longestAnswerMs, kAnswerDeadlineMs) << content.name;
        if (*content.refusal) EXPECT_EQ(figures.refusals, 1u) << content.name;
        EXPECT_EQ(figures.problem, "") << content.name;
    }
}
