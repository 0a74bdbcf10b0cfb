#pragma once

#include "app/program_run.h"
#include "app/program_screen.h"
#include "app/sound_server.h"
#include "app/waiting_flood.h"
#include "support/stand_in.h"
#include "support/temp_dir.h"

#include <QRect>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A program in a meeting it hosts, its front-end's stand-in probing the host link, against what a
// hostile participant sends: shared by the tests that it holds and the benchmark that times its
// answers.
namespace VLTest {

// The most memory the program held at once since the last reset, and what it holds, in MB.
long peak_mb(pid_t program);
long resident_mb(pid_t program);
void reset_peak(pid_t program);

// How long a probe's answer may take before the front-end's script fails: some milliseconds in an
// optimised build on a quiet machine, seconds under the sanitizers on a loaded one; a GUI thread
// stuck in a flood never answers.
constexpr int kProbeAnswerMs = 20000;

// Host-link lines of a front-end script that ask for the session data again and again, each
// answer due within kProbeAnswerMs and told with a "probe answered" line.
QString probes(int count);
int probes_answered(const std::string& out);
// The longest wait for a probe's answer that the front-end told ("longest probe N"); -1 when it
// did not tell one.
long longest_probe(const std::string& out);

// The meeting's attendees as its server lists them, each with that head picture, and a document
// of no pages beside them.
std::string attendees_message(const std::vector<std::string>& accounts, const std::string& headPic);
// A page as the board server sends it: no sender, its whole document.
std::string page_action(int number, int sum,
                        const nlohmann::json& widgets = nlohmann::json::array());

// A program of its own hosting the meeting: its front-end says "entered" once in, runs the script,
// says "row done" and stays. A small quarantine in place of the sanitizer's 256 MB lets the
// resident memory show what the program holds: a program in a meeting frees far more as it runs.
std::unique_ptr<ProgramRun> start_host(const StandIn& service, const QString& display,
                                       const char* account, const char* topic,
                                       const QString& script, ProgramSetup setup = {});

bool said(const ProgramRun& run, const char* line);
// Every log the program wrote so far: its output and the log files under its home.
std::string program_logs(const ProgramRun& run);
size_t occurrences(const std::string& text, const std::string& what);

// A sound server that accepts every connection (the kernel does, into the backlog) and never
// answers: the socket listens and nobody reads.
class StalledSoundServer {
public:
    explicit StalledSoundServer(const std::string& path);
    ~StalledSoundServer();
    StalledSoundServer(const StalledSoundServer&) = delete;
    StalledSoundServer& operator=(const StalledSoundServer&) = delete;

private:
    const int m_socket;
};

// What a hostile participant does to the program, and the line the program logs for it.
struct HostileContent {
    using Send =
        std::function<bool(const std::string& session, const ProgramRun& run, const QRect& canvas)>;
    using Outcome = std::function<std::string(const ProgramRun& run, const QRect& canvas)>;
    HostileContent(const char* name, std::map<std::string, std::string> environment, Send send,
                   const char* refusal, int probes = 0, Outcome outcome = {})
        : name(name),
          environment(std::move(environment)),
          send(std::move(send)),
          refusal(refusal),
          probes(probes),
          outcome(std::move(outcome)) {}

    const char* name;
    // The program's own variables.
    std::map<std::string, std::string> environment;
    // Once the program entered and its board window is placed: the program's session at the
    // stand-in, the program and the canvas on the screen. False when it could not be sent.
    Send send;
    // Logged exactly once; none for "".
    const char* refusal;
    // Probes of the host link the row needs at least: one that lasts longer asks for more.
    int probes;
    // Once the front-end's script ended: what is wrong with what the program shows and logged,
    // "" when nothing is.
    Outcome outcome;
};

// The meeting's service, a screen and the sound servers every hostile content needs.
class HostileStage {
public:
    HostileStage();

    // The contents whose names contain the filter ("" for all).
    std::vector<HostileContent> contents(const std::string& filter = "");

    struct Figures {
        bool entered = false;
        // The content was sent as meant.
        bool sent = false;
        // The front-end's script ran to its end or failed.
        bool finished = false;
        bool scriptFailed = false;
        bool alive = false;
        long enteredMb = 0;
        long peakMb = 0;
        long longestAnswerMs = -1;
        long long elapsedMs = 0;
        size_t refusals = 0;
        std::string problem;
        std::string out;
    };
    // A program of its own against the content while its front-end sends that many probes, or
    // the more the content asks for.
    Figures run(const HostileContent& content, int probeCount);

    const QString& display() const { return m_displayName; }

private:
    // What the flood row left: "" when the honest participant's strokes all show and the page
    // was asked for at most once a period.
    std::string flood_outcome(const ProgramRun& run, const QRect& canvas);
    // The sound server the programs of the stage are given ("sound-link"), which the stage
    // points at the test's answering server or at the stalled one.
    void answer_sound(bool answering);

    PrivateDisplay m_display;
    QString m_displayName;
    StandIn m_service;
    TempDir m_folder;
    StalledSoundServer m_stalled;
    SoundServer m_sound;
    WaitingFlood m_flood;
};

}  // namespace VLTest
