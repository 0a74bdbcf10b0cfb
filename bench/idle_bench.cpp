// The CPU a whole program costs while nothing happens: alone on a board shown, in the
// conference of a topic that offers live video, against the meeting service's stand-in. Each
// case starts a program of its own and, once it joined the conference and settled, reads the
// process's CPU time (/proc/PID/stat) over windows of 30 s: with the microphone live but silent
// (a sound server of the bench's own, whose null sink's monitor is the microphone), with it
// muted through the program's microphone button, and without a sound server. Prints each
// window's share of a core, the threads that took most of it, and the machine's load.
//
//   xvfb-run -a ./bench/idle_bench [--seconds=30] [--windows=3] [--settle=10] [live|muted|none]...

#include "app/app_fixture.h"
#include "app/meeting_window_art.h"
#include "app/program_meeting.h"
#include "app/program_run.h"
#include "app/program_screen.h"
#include "app/sound_server.h"

#include "support/stand_in.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <unistd.h>

namespace {

struct Case {
    const char* name;
    bool soundServer;
    bool muted;
};

const Case kCases[] = {
    {"live", true, false},
    {"muted", true, true},
    {"none", false, false},
};

struct Options {
    int seconds = 30;
    int windows = 3;
    int settleSeconds = 10;
    std::vector<std::string> cases;
};

// utime + stime of a /proc/.../stat line, in clock ticks, and the thread's name.
struct CpuTicks {
    std::string name;
    long long ticks = -1;
};

CpuTicks read_stat(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    if (!std::getline(file, line)) return {};
    // The name stands in parentheses and may hold spaces: the fields count from its end.
    const auto open = line.find('(');
    const auto close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) return {};
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    // State is field 3; utime and stime are fields 14 and 15.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14) utime = std::stoll(field);
        if (index == 15) stime = std::stoll(field);
    }
    return {line.substr(open + 1, close - open - 1), utime + stime};
}

// The process's CPU ticks, and those of its threads by name (threads of one name summed).
struct ProcessTicks {
    long long total = -1;
    std::map<std::string, long long> threads;
};

ProcessTicks read_process(pid_t pid) {
    const std::string dir = "/proc/" + std::to_string(pid);
    ProcessTicks ticks;
    ticks.total = read_stat(dir + "/stat").ticks;
    if (DIR* tasks = opendir((dir + "/task").c_str())) {
        while (const dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] == '.') continue;
            const CpuTicks thread = read_stat(dir + "/task/" + entry->d_name + "/stat");
            if (thread.ticks >= 0) ticks.threads[thread.name] += thread.ticks;
        }
        closedir(tasks);
    }
    return ticks;
}

std::string load_average() {
    std::ifstream file("/proc/loadavg");
    std::string one;
    file >> one;
    return one;
}

// Runs the event loop for that long: the bench's own widgets and child processes are served.
void pass(int ms) {
    QTest::qWait(ms);
}

// A window's share of a core, and the threads that took most of it.
void measure(pid_t pid, int seconds, int window, const char* name) {
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    const ProcessTicks before = read_process(pid);
    QElapsedTimer clock;
    clock.start();
    pass(seconds * 1000);
    const ProcessTicks after = read_process(pid);
    const double wall = clock.elapsed() / 1000.0;
    const auto share = [&](long long ticks) { return 100.0 * ticks / tick / wall; };
    std::vector<std::pair<long long, std::string>> threads;
    for (const auto& [thread, ticks] : after.threads) {
        const auto earlier = before.threads.find(thread);
        const long long spent = ticks - (earlier == before.threads.end() ? 0 : earlier->second);
        if (spent > 0) threads.emplace_back(spent, thread);
    }
    std::sort(threads.rbegin(), threads.rend());
    std::printf("%-6s window %d: %5.2f %% of a core over %.1f s (load %s)", name, window,
                share(after.total - before.total), wall, load_average().c_str());
    for (size_t i = 0; i < std::min<size_t>(threads.size(), 4); ++i)
        std::printf("%s %s %.2f", i ? "," : "; threads:", threads[i].second.c_str(),
                    share(threads[i].first));
    std::printf("\n");
    std::fflush(stdout);
}

// The number of recording streams the sound server has.
int recording_streams() {
    return VLTest::SoundServer::pactl({"list", "source-outputs", "short"})
        .split('\n', Qt::SkipEmptyParts)
        .size();
}

// Each case on a topic of its own: no program of an earlier case is in its conference.
bool run_case(const Case& given, const Options& options, VLTest::StandIn& service,
              const QString& display, const VLTest::MeetingPlaces& places) {
    const QString topic = QString("idle-") + given.name;
    service.command({{"cmd", "liveStream"}, {"topicId", topic.toStdString()}, {"on", true}});
    std::optional<VLTest::SoundServer> server;
    VLTest::TempDir nowhere;
    VLTest::ProgramSetup setup;
    setup.settings = {{"videoAppId", "0123456789abcdef0123456789abcdef"}};
    if (given.soundServer) {
        server.emplace();
        if (!server->started()) {
            std::fprintf(stderr, "%s: the sound server does not start\n", given.name);
            return false;
        }
    } else {
        // No server answers there, and none is started for the program.
        setup.environment["PULSE_SERVER"] = "unix:" + nowhere.file("none");
        setup.environment["PULSE_CLIENTCONFIG"] = nowhere.file("client.conf");
        VLTest::writeFile(nowhere.file("client.conf"), "autospawn = no\n");
    }
    const auto run = VLTest::start_program(service, display, given.name, topic, setup);
    if (VLTest::place_board_window(display, *run, 0).isNull()) {
        std::fprintf(stderr, "%s: no board window\n%s%s", given.name, run->out().c_str(),
                     run->err().c_str());
        return false;
    }
    if (!VLTest::wait_until([&] { return VLTest::logged(*run, "joinChannel success"); }, 60000)) {
        std::fprintf(stderr, "%s: the program did not join the conference\n", given.name);
        return false;
    }
    if (given.muted) VLTest::click(display, places.mic.center());
    if (given.soundServer &&
        !VLTest::wait_until([&] { return recording_streams() == (given.muted ? 0 : 1); }, 20000)) {
        std::fprintf(stderr, "%s: %d recording streams\n", given.name, recording_streams());
        return false;
    }
    pass(options.settleSeconds * 1000);
    for (int window = 1; window <= options.windows; ++window)
        measure(run->pid(), options.seconds, window, given.name);
    return true;
}

Options parse(const QStringList& arguments) {
    Options options;
    for (const QString& argument : arguments.mid(1)) {
        const QString value = argument.section('=', 1);
        if (argument.startsWith("--seconds="))
            options.seconds = value.toInt();
        else if (argument.startsWith("--windows="))
            options.windows = value.toInt();
        else if (argument.startsWith("--settle="))
            options.settleSeconds = value.toInt();
        else
            options.cases.push_back(argument.toStdString());
    }
    if (options.cases.empty())
        for (const Case& known : kCases) options.cases.push_back(known.name);
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const Options options = parse(QApplication::arguments());
    init_meeting_window_art();
    // Where the program's microphone button lies, from the same window built here.
    const VLTest::MeetingPlaces places = VLTest::meeting_places();
    VLTest::PrivateDisplay display(1);
    if (display.name().isEmpty()) {
        std::fprintf(stderr, "no Xvfb\n");
        return 1;
    }
    VLTest::StandIn service;
    int failed = 0;
    for (const std::string& name : options.cases) {
        const auto known = std::find_if(std::begin(kCases), std::end(kCases),
                                        [&](const Case& c) { return name == c.name; });
        if (known == std::end(kCases)) {
            std::fprintf(stderr, "no case %s: live, muted or none\n", name.c_str());
            return 2;
        }
        if (!run_case(*known, options, service, display.name(), places)) ++failed;
    }
    return failed ? 1 : 0;
}
