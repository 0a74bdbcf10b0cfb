#pragma once

#include <nlohmann/json.hpp>

#include <sys/types.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace VLTest {

// How a stand-in starts.
struct StandInSetup {
    // Keeps every topic's pages and actions as the board server does, and gives each session
    // that joins the page shown with everything on it. Off, board actions are only relayed and
    // tests script the pages themselves.
    bool rememberBoards = false;
    // 0: an ephemeral port.
    int port = 0;
    // With a certificate chain and key it serves wss and https.
    std::string certificate;
    std::string key;
};

// The meeting service's stand-in (tools/meeting_stand_in) as a child process on 127.0.0.1, with
// helpers for the control commands tests script it with. Stops it on destruction.
class StandIn {
public:
    explicit StandIn(const std::string& certificate = "", const std::string& key = "");
    explicit StandIn(const StandInSetup& setup);
    ~StandIn();
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    int port() const { return m_port; }
    std::string portText() const { return std::to_string(m_port); }

    nlohmann::json command(const nlohmann::json& command);

    // The media relay's record of a member ("audio", "video", "present", "videoBytes",
    // "keyframeRequests", ...); an empty object for a uid that never joined.
    nlohmann::json relayMember(uint32_t uid);
    // Its packets counted and whether it is in the channel; zeros for a uid that never joined.
    struct RelayCount {
        uint64_t audio = 0;
        uint64_t video = 0;
        bool present = false;
    };
    RelayCount relayCount(uint32_t uid);

    // Sends a message of that type to the connections of a session ("*": all), the payload
    // packed as the session packs it.
    void push(int type, int subType, const std::string& payload, const std::string& to = "*");
    // Sends one message of that type per payload, in order, in one command.
    void push(int type, int subType, const std::vector<std::string>& payloads,
              const std::string& to = "*");
    // Sends the text as it is.
    void sendRaw(const std::string& text, const std::string& to = "*");
    // The texts queued for the clients that the stand-in has not written whole yet.
    size_t unsentTexts(const std::string& to = "*");
    void drop(const std::string& to = "*");
    // The next message from there (after `after` more have passed) is lost unread and its
    // connection dropped on it.
    void loseNext(const std::string& to, int after = 0);
    // A loss asked for and not met yet is called off.
    void loseNothing(const std::string& to);
    // The session's connections stay open and carry nothing more, pongs included; the service
    // counts them gone.
    void quiet(const std::string& to);
    void close(int code, const std::string& reason, const std::string& to = "*");
    // The register reply's sub-type (none: no reply), sent that long after the register.
    void setRegisterReply(std::optional<int> subType, int delayMs = 0);
    // From now on a session that joins a topic first gets this page, then the topic's board
    // actions in relay order.
    void rememberBoard(const nlohmann::json& page);
    // Board actions for the session wait (in order) while it is held.
    void holdRelay(const std::string& session, bool hold);
    // True when every joined session has had its replay and every action of the others, and
    // none is held.
    bool boardDelivered();
    // The board actions and page turns the topic has had, in a stand-in that remembers boards.
    size_t boardActions(const std::string& topic);
    // The page the topic shows: {"pageNo", "pageId"}, null before the topic has a board.
    nlohmann::json shownPage(const std::string& topic);
    void holdHandshake(bool hold);
    // Each WebSocket connection waits that long after a message before it reads the next one.
    void delayReads(int delayMs);
    // Stops the whole process (SIGSTOP) or lets it go on: its sockets stay open but nothing is
    // read or answered, as behind a half-open link. No command reaches it while frozen.
    void freeze(bool frozen);
    // Replaces (a body) and/or delays the reply on a path; no body keeps the default reply.
    void overrideHttp(const std::string& path, std::optional<std::string> body, int delayMs = 0);
    // A REST path's fault: "split" (the body in two writes), "302", "500", "stall", "drop"; ""
    // ends it (and any override of that path).
    void httpFault(const std::string& path, const std::string& fault);
    // The file server's fault on a path: "drop" (half the file, then the connection ends),
    // "stall", "slow" (the reply 1.5 s late), "404", "500", "wrongBytes", "noLength",
    // "redirectFile"; "" ends it.
    void fileFault(const std::string& path, const std::string& fault);
    // Serves the file on disk as that resource's download, or as its converted PDF.
    void serveFile(const std::string& resourceId, const std::string& path, bool pdf = false);
    // The file server's records in arrival order: method, path, raw query, and the raw form
    // or the upload's parts (name, size, and value or filename and md5).
    nlohmann::json fileRequests();

    // Everything recorded: {"kind": "open"|"text"|"ping"|"close"|"end"|"request"|"file", ...}.
    nlohmann::json records();
    std::vector<std::string> texts(const std::string& kind);
    std::vector<std::string> requests() { return texts("request"); }
    // Polls the records until the condition holds; false after the timeout.
    bool waitFor(const std::function<bool(const nlohmann::json& records)>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20));
    bool waitForCount(const std::string& kind, size_t count,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20));

private:
    pid_t m_pid = -1;
    FILE* m_in = nullptr;
    FILE* m_out = nullptr;
    int m_port = 0;
};

// The path of a program built beside the test executables ("tools/meeting_stand_in/...").
std::string builtProgram(const std::string& relative);

}  // namespace VLTest
