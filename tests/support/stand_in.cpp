/*
 * Starts a child program with its stdin and stdout on two pipes, reads the port it announces, then
 * drives it with one JSON command a line, each answered by one JSON line. The scripting methods
 * build such a command and wait in command() for the answer, while freeze() uses signals. Replies
 * are matched to commands only by their order, so calls must not overlap. The waiting methods poll
 * records() until a condition holds or time runs out.
 */
#include "support/stand_in.h"

#include "session/message_codec.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <limits.h>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace VLTest {

std::string builtProgram(const std::string& relative) {
    char self[PATH_MAX] = {};
    // readlink adds no terminating zero, so the length it returns bounds the string. Cutting at
    // the last slash twice turns /b/tests/unit into /b/tests and then /b, which gives /b/tools/x
    // for tools/x.
    const ssize_t size = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir(self, size > 0 ? size : 0);
    dir = dir.substr(0, dir.rfind('/'));
    // Test executables live in <build>/tests/.
    return dir.substr(0, dir.rfind('/')) + "/" + relative;
}

StandIn::StandIn(const std::string& certificate, const std::string& key)
    : StandIn(StandInSetup{false, 0, certificate, key}) {}

StandIn::StandIn(const StandInSetup& setup) {
    // Close-on-exec keeps these ends out of other programs the test process starts: a copy of
    // toChild[1] held elsewhere would keep the child from seeing the end of its input.
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    const std::string program = builtProgram("tools/meeting_stand_in/meeting_stand_in");
    // A setup of {false, 8443, "c.pem", "k.pem"} gives --cert c.pem --key k.pem --port 8443
    // --bare-relay after the program's path. An empty certificate leaves out both TLS options,
    // even when a key is set.
    std::vector<std::string> arguments{program};
    if (!setup.certificate.empty())
        arguments.insert(arguments.end(), {"--cert", setup.certificate, "--key", setup.key});
    if (setup.port != 0) arguments.insert(arguments.end(), {"--port", std::to_string(setup.port)});
    if (!setup.rememberBoards) arguments.push_back("--bare-relay");
    // The pointers refer to the strings' own storage, so they are taken once the list is complete:
    // a later insertion could move the strings. posix_spawn needs the closing null.
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int spawned =
        posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    // The child's ends are closed here whether or not the spawn worked. Were fromChild[1] kept
    // open, reading m_out would not meet end of file after the child ended.
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    if (spawned != 0) throw std::runtime_error("cannot start " + program);
    m_in = fdopen(toChild[1], "w");
    m_out = fdopen(fromChild[0], "r");
    // Blocks until the child prints its port, so the real number is known even when 0 was asked
    // for.
    if (fscanf(m_out, "port %d", &m_port) != 1) throw std::runtime_error("stand-in gave no port");
    // Discards the rest of the port line, newline included; otherwise the first command() would
    // take it for its reply.
    for (int c = fgetc(m_out); c != EOF && c != '\n';) c = fgetc(m_out);
}

// m_pid is checked because kill with -1 would signal every process the user may signal. m_out is
// closed last, after the child is reaped, so that the child can still write while it ends.
StandIn::~StandIn() {
    if (m_pid > 0) kill(m_pid, SIGCONT);  // a frozen stand-in would never read its end of input
    if (m_in) fclose(m_in);               // end of its input stops it
    if (m_pid > 0) waitpid(m_pid, nullptr, 0);
    if (m_out) fclose(m_out);
}

// dump() escapes line breaks inside strings, so a command stays on one line. Without the flush the
// child could wait for text still in this side's buffer. If the child ends without answering, the
// empty line makes parse throw.
nlohmann::json StandIn::command(const nlohmann::json& command) {
    fprintf(m_in, "%s\n", command.dump().c_str());
    fflush(m_in);
    std::string line;
    for (int c = fgetc(m_out); c != EOF && c != '\n'; c = fgetc(m_out))
        line += static_cast<char>(c);
    return nlohmann::json::parse(line);
}

nlohmann::json StandIn::relayMember(uint32_t uid) {
    const nlohmann::json counts = command({{"cmd", "relayCounts"}});
    for (const auto& member : counts["members"])
        if (member["uid"] == uid) return member;
    // An object rather than null, because relayCount() calls value() on it, which throws for other
    // types.
    return nlohmann::json::object();
}

StandIn::RelayCount StandIn::relayCount(uint32_t uid) {
    const nlohmann::json member = relayMember(uid);
    return {member.value("audio", uint64_t(0)), member.value("video", uint64_t(0)),
            member.value("present", false)};
}

void StandIn::push(int type, int subType, const std::string& payload, const std::string& to) {
    command({{"cmd", "push"},
             {"to", to},
             {"type", type},
             {"subType", subType},
             {"data", mardusk::whiteboard::service::compress_message(payload)}});
}

void StandIn::push(int type, int subType, const std::vector<std::string>& payloads,
                   const std::string& to) {
    nlohmann::json data = nlohmann::json::array();
    for (const auto& payload : payloads)
        data.push_back(mardusk::whiteboard::service::compress_message(payload));
    command({{"cmd", "push"}, {"to", to}, {"type", type}, {"subType", subType}, {"data", data}});
}

void StandIn::sendRaw(const std::string& text, const std::string& to) {
    command({{"cmd", "send"}, {"to", to}, {"text", text}});
}

size_t StandIn::unsentTexts(const std::string& to) {
    return command({{"cmd", "unsent"}, {"to", to}}).value("texts", size_t{0});
}

void StandIn::drop(const std::string& to) {
    command({{"cmd", "drop"}, {"to", to}});
}

void StandIn::loseNext(const std::string& to, int after) {
    command({{"cmd", "lose"}, {"to", to}, {"after", after}});
}

void StandIn::loseNothing(const std::string& to) {
    command({{"cmd", "lose"}, {"to", to}, {"off", true}});
}

void StandIn::quiet(const std::string& to) {
    command({{"cmd", "quiet"}, {"to", to}});
}

void StandIn::close(int code, const std::string& reason, const std::string& to) {
    command({{"cmd", "close"}, {"to", to}, {"code", code}, {"reason", reason}});
}

// An empty optional is sent as JSON null, which keeps "no reply" apart from sub-type 0.
void StandIn::setRegisterReply(std::optional<int> subType, int delayMs) {
    command({{"cmd", "register"},
             {"subType", subType ? nlohmann::json(*subType) : nullptr},
             {"delayMs", delayMs}});
}

void StandIn::rememberBoard(const nlohmann::json& page) {
    command({{"cmd", "board"}, {"page", page}});
}

void StandIn::holdRelay(const std::string& session, bool hold) {
    command({{"cmd", "hold"}, {"session", session}, {"hold", hold}});
}

bool StandIn::boardDelivered() {
    return command({{"cmd", "boardStatus"}})["status"]["behind"].empty();
}

size_t StandIn::boardActions(const std::string& topic) {
    return command({{"cmd", "boardStatus"}})["status"]["actions"].value(topic, size_t{0});
}

nlohmann::json StandIn::shownPage(const std::string& topic) {
    return command({{"cmd", "boardStatus"}})["status"]["shown"].value(topic, nlohmann::json());
}

void StandIn::holdHandshake(bool hold) {
    command({{"cmd", "handshake"}, {"hold", hold}});
}

void StandIn::delayReads(int delayMs) {
    command({{"cmd", "readDelay"}, {"delayMs", delayMs}});
}

// A signal needs no cooperation from the child. A command() made while it is stopped would block
// on the reply until it is continued.
void StandIn::freeze(bool frozen) {
    kill(m_pid, frozen ? SIGSTOP : SIGCONT);
}

void StandIn::overrideHttp(const std::string& path, std::optional<std::string> body, int delayMs) {
    command({{"cmd", "http"},
             {"path", path},
             {"body", body ? nlohmann::json(*body) : nullptr},
             {"delayMs", delayMs}});
}

void StandIn::httpFault(const std::string& path, const std::string& fault) {
    command({{"cmd", "http"}, {"path", path}, {"fault", fault}});
}

void StandIn::fileFault(const std::string& path, const std::string& fault) {
    command({{"cmd", "fileFault"}, {"path", path}, {"fault", fault}});
}

void StandIn::serveFile(const std::string& resourceId, const std::string& path, bool pdf) {
    command({{"cmd", "fileResource"}, {"resourceId", resourceId}, {"source", path}, {"pdf", pdf}});
}

nlohmann::json StandIn::fileRequests() {
    nlohmann::json found = nlohmann::json::array();
    for (const auto& entry : records())
        if (entry["kind"] == "file") found.push_back(entry);
    return found;
}

nlohmann::json StandIn::records() {
    return command({{"cmd", "records"}})["records"];
}

std::vector<std::string> StandIn::texts(const std::string& kind) {
    std::vector<std::string> found;
    for (const auto& entry : records())
        if (entry["kind"] == kind) found.push_back(entry.value("text", ""));
    return found;
}

bool StandIn::waitFor(const std::function<bool(const nlohmann::json&)>& done,
                      std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the clock, so even a zero timeout gets one look. The timeout
    // does not bound the command that fetches the records.
    while (!done(records())) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool StandIn::waitForCount(const std::string& kind, size_t count,
                           std::chrono::milliseconds timeout) {
    return waitFor(
        [&](const nlohmann::json& records) {
            size_t found = 0;
            // The comparison adds 0 or 1: the kinds open, text, text give 2 for "text", which
            // satisfies a count of 2 but not 3.
            for (const auto& entry : records) found += entry["kind"] == kind;
            return found >= count;
        },
        timeout);
}

}  // namespace VLTest
