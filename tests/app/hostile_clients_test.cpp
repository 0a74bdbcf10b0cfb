// The program itself, as the front-end's stand-in would find it, against clients of its host
// link that no front-end is: each row resets the program's peak resident memory, runs one
// client to its end and reads the peak again; the program answers the next client afterwards.
#include "app/program_run.h"
#include "app/raw_host_link_client.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

namespace {

// The most memory the program held at once since the last reset, in MB.
long peak_mb(pid_t program) {
    std::ifstream status("/proc/" + std::to_string(program) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) / 1024;
    return -1;
}

void reset_peak(pid_t program) {
    std::ofstream("/proc/" + std::to_string(program) + "/clear_refs") << "5";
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
