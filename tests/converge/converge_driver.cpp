// Seeded convergence runs: three participants (converge_participant) share one topic at the
// meeting service's stand-in and perform a seeded schedule of board operations while the
// stand-in drops, stalls and silences their connections; then a fourth enters. Once everything
// has settled they must show the page the service shows, and their boards must be equal and hold
// everything that was drawn, once.
//
//   converge_driver --seed N [--seed M ...]   runs those seeds
//   converge_driver --seeds N                 runs seeds 1..N and prints a table
//   --operations N                            N operations per seed (100 unless given)
//   --races 0                                 without the races of links and input (see the
//                                             schedule)
//   converge_driver --losses [--logs DIR]     runs the fixed loss cases
//   --logs DIR                                keeps the participants' logs and boards there
// Exit status 0 when every seed passed. A failure prints the seed, the participants and the first
// path where their boards differ; the seed alone reproduces the schedule.
#include "converge/converge_schedule.h"
#include "core/command/ui_command.h"
#include "support/board_compare.h"
#include "support/child_process.h"
#include "support/stand_in.h"
#include "support/temp_dir.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;
using VLConverge::Fault;
using VLConverge::Operation;

constexpr const char* kTopic = "cccccccc-0000-4000-8000-000000000001";
constexpr const char* kPageId = "eeeeeeee-0000-4000-8000-000000000001";
constexpr const char* kFileGroup = "ffffffff-0000-4000-8000-000000000001";
// Long enough for a reconnect after the last fault, a slow file and a full replay on a busy
// machine; a board that settles sooner ends the wait sooner.
constexpr auto kSettleLimit = std::chrono::seconds(240);
constexpr auto kSettlePoll = std::chrono::milliseconds(300);
// Settled boards stay the same over this many polls in a row: longer than a stalled action
// waits before it is dropped.
constexpr int kStablePolls = 5;
constexpr auto kAnswerLimit = std::chrono::seconds(60);

std::string numbered(const char* prefix, int n) {
    char text[40];
    std::snprintf(text, sizeof text, "%s-0000-4000-8000-%012d", prefix, n);
    return text;
}

// One participant process, its ids and the one operation it may have under way.
class Participant {
public:
    Participant(int number, const std::string& logPath)
        : sender(numbered("aaaaaaaa", number)),
          session(numbered("bbbbbbbb", number)),
          m_process(VLTest::builtProgram("tests/converge_participant"), {}, logPath),
          m_logPath(logPath) {}

    bool send(const json& command) {
        if (!collect()) return false;
        m_pending = command;
        return m_process.writeLine(command.dump());
    }
    // The answer to the operation under way (null when none was); false when none came.
    bool collect() {
        if (m_pending.is_null()) return true;
        std::string line;
        if (!m_process.nextLine(line, kAnswerLimit)) return false;
        const json answer = json::parse(line, nullptr, false);
        m_lastAnswer = answer.is_object() ? answer : json{{"ok", false}, {"error", line}};
        m_answers.push_back({m_pending, m_lastAnswer});
        m_pending = nullptr;
        return true;
    }
    json ask(const json& command) {
        if (!send(command) || !collect()) return {{"ok", false}, {"error", "no answer"}};
        return m_lastAnswer;
    }
    // Every operation sent with its answer, in order.
    const std::vector<std::pair<json, json>>& answers() const { return m_answers; }
    std::string logTail() const {
        std::ifstream log(m_logPath);
        std::stringstream text;
        text << log.rdbuf();
        const std::string all = text.str();
        return all.size() > 4000 ? all.substr(all.size() - 4000) : all;
    }

    const std::string sender;
    const std::string session;

private:
    VLTest::ChildProcess m_process;
    std::string m_logPath;
    json m_pending;
    json m_lastAnswer;
    std::vector<std::pair<json, json>> m_answers;
};

struct Outcome {
    bool passed = false;
    std::string detail;
    size_t faults = 0;
};

json pageDocument() {
    return {{"meetingId", kTopic}, {"pageId", kPageId},      {"pageNo", 1},
            {"pageSum", 1},        {"bgColor", "#ffffffff"}, {"title", "page"},
            {"packetType", 4},     {"isFragment", false},    {"widgets", json::array()}};
}

// Whether the fault starts only after its operation was sent.
bool delayed(const Fault& fault) {
    return fault.delayMs > 0 || fault.afterActions > 0;
}

// The stand-in's side of a fault: started, or lifted again.
void applyFault(VLTest::StandIn& server, const Fault& fault, const std::string& session,
                bool start) {
    switch (fault.kind) {
        case Fault::kDrop:
            if (start) server.drop(session);
            break;
        case Fault::kClose4000:
            if (start) server.close(4000, "kicked", session);
            break;
        case Fault::kRegisterWithheld:
        case Fault::kRegisterLate:
            if (start) {
                // The participant has to register again to meet it.
                if (fault.kind == Fault::kRegisterWithheld)
                    server.setRegisterReply(std::nullopt);
                else
                    server.setRegisterReply(3, VLConverge::kLateRegisterMs);
                server.drop(session);
            } else {
                server.setRegisterReply(3);
            }
            break;
        case Fault::kHoldRelay:
            server.holdRelay(session, start);
            break;
        case Fault::kSlowFiles:
            for (const char* path : {"/FileServer/resource/download", "/FileServer/file/upload"})
                server.fileFault(path, start ? "slow" : "");
            break;
        case Fault::kQuiet:
            if (start) server.quiet(session);
            break;
        case Fault::kLoseMidStroke:
            if (start) server.loseNext(session, fault.passing);
            break;
    }
}

// Strokes right after page changes and text blocks edited by two at once.
json inputRaceCommand(const Operation& operation) {
    if (operation.kind == Operation::kPageStroke)
        return {{"op", "pageStroke"},
                {"kind", operation.pageCommand},
                {"page", operation.page},
                {"wait", operation.wait},
                {"points", operation.points}};
    return {{"op", operation.kind == Operation::kText ? "text" : "editText"},
            {"resource", operation.resource},
            {"text", operation.text},
            {"edits", operation.edits},
            {"rect", operation.rect}};
}

json command(const Operation& operation) {
    switch (operation.kind) {
        case Operation::kStroke:
        case Operation::kEraser:
            return {{"op", "stroke"},
                    {"points", operation.points},
                    {"eraser", operation.kind == Operation::kEraser}};
        case Operation::kWidget:
            return {{"op", "widget"},
                    {"resource", operation.resource},
                    {"rgb", operation.rgb},
                    {"rect", operation.rect}};
        case Operation::kMove:
            return {{"op", "move"},
                    {"resource", operation.resource},
                    {"by", operation.by},
                    {"time", operation.time}};
        case Operation::kPage:
            return {{"op", "page"}, {"kind", operation.pageCommand}, {"page", operation.page}};
        case Operation::kPageStroke:
        case Operation::kText:
        case Operation::kTextEdit:
            return inputRaceCommand(operation);
    }
    return nullptr;
}

// Every participant is connected for the service. A link gone quiet is for its participant
// only found after a silence of seconds: until then its board may show what nobody else got.
bool allPresent(VLTest::StandIn& server,
                const std::vector<std::unique_ptr<Participant>>& participants) {
    const json sessions = server.command({{"cmd", "peers"}})["sessions"];
    return std::all_of(participants.begin(), participants.end(), [&](const auto& participant) {
        return std::find(sessions.begin(), sessions.end(), participant->session) != sessions.end();
    });
}

// The dumps of all three once nothing is under way any more: every participant shows the page
// (the given one, when one is), is connected for itself and for the service and has executed all
// it received, the stand-in has delivered everything, and no board changed over a few polls.
// The last dumps at the limit otherwise; none when a participant did not answer with its board
// (its number in `silent`).
std::vector<json> settledBoards(VLTest::StandIn& server,
                                std::vector<std::unique_ptr<Participant>>& participants,
                                size_t& silent, int pageNo = 0) {
    std::vector<json> boards;
    std::string previous;
    int stable = 0;
    const auto deadline = Clock::now() + kSettleLimit;
    while (Clock::now() < deadline) {
        boards.clear();
        bool ready = server.boardDelivered() && allPresent(server, participants);
        std::string texts;
        for (size_t i = 0; i < participants.size(); ++i) {
            const json answer = participants[i]->ask({{"op", "dump"}});
            if (!answer.contains("board") || !answer["board"].is_object()) {
                silent = i;
                return {};
            }
            ready = ready && answer.value("page", false) && answer.value("drained", false) &&
                    !answer.value("reconnecting", true) &&
                    (pageNo == 0 || answer.value("pageNo", 0) == pageNo);
            boards.push_back(answer["board"]);
            texts += VLTest::boardText(boards.back()) + "\n";
        }
        stable = ready && texts == previous ? stable + 1 : 0;
        if (stable >= kStablePolls) break;
        previous = texts;
        std::this_thread::sleep_for(kSettlePoll);
    }
    return boards;
}

// Where the page a board shows once settled differs from the page the service shows the topic
// on, or that from the page the schedule ends on; empty when none does.
std::string shownPageDifference(VLTest::StandIn& server,
                                std::vector<std::unique_ptr<Participant>>& participants,
                                int expected) {
    const json shown = server.shownPage(kTopic);
    const auto named = [](const json& page) {
        return "page " + page.value("pageNo", json()).dump() + " (" +
               page.value("pageId", json()).dump() + ")";
    };
    if (!shown.is_object()) return "the service shows no page";
    if (expected != 0 && shown.value("pageNo", 0) != expected)
        return "the service shows " + named(shown) + ", not page " + std::to_string(expected);
    for (size_t i = 0; i < participants.size(); ++i) {
        const json answer = participants[i]->ask({{"op", "dump"}});
        if (answer.value("pageNo", json()) != shown["pageNo"] ||
            answer.value("pageId", json()) != shown["pageId"])
            return "participant " + std::to_string(i) + " shows " + named(answer) +
                   ", the service " + named(shown);
    }
    return "";
}

// A participant shows the page it is on only, so the whole document is dumped page by page:
// once everything has settled (`settled`), one participant turns to each page in order and all
// dump it.
std::vector<json> settledDocuments(VLTest::StandIn& server,
                                   std::vector<std::unique_ptr<Participant>>& participants,
                                   const std::vector<json>& settled, size_t& silent) {
    int pageSum = 0;
    for (auto& participant : participants)
        pageSum = std::max(pageSum, participant->ask({{"op", "dump"}}).value("pageSum", 0));
    std::vector<json> documents(participants.size(), {{"pages", json::array()}});
    for (int pageNo = 1; pageNo <= pageSum; ++pageNo) {
        participants[0]->ask(
            {{"op", "page"}, {"kind", VLCore::Command::kGoToPage}, {"page", pageNo}});
        const auto boards = settledBoards(server, participants, silent, pageNo);
        if (boards.empty()) return {};
        for (size_t i = 0; i < boards.size(); ++i)
            for (const auto& page : boards[i]["pages"]) documents[i]["pages"].push_back(page);
    }
    return pageSum > 0 ? documents : settled;
}

const json* findById(const json& list, const std::string& id) {
    for (const auto& element : list)
        if (element.value("id", "") == id) return &element;
    return nullptr;
}

// The stroke or widget of that id on any page of the board.
const json* findOnBoard(const json& board, const char* kind, const std::string& id) {
    for (const auto& page : board["pages"])
        if (const json* found = findById(page[kind], id)) return found;
    return nullptr;
}

// Every widget on a board is where its mover's last move put it: each widget has one mover.
std::string lostMoves(const std::vector<std::unique_ptr<Participant>>& participants,
                      const std::vector<json>& boards) {
    std::map<std::string, json> placed;
    for (const auto& participant : participants)
        for (const auto& [sent, answer] : participant->answers())
            if (answer.contains("moved") && answer["moved"].is_string())
                placed[answer["moved"]] = answer["placed"];
    // A board that read the widget's place from a page works it out otherwise than the mover:
    // ten-thousandths apart.
    const auto samePlace = [](const json& a, const json& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::fabs(std::stod(a[i].get<std::string>()) - std::stod(b[i].get<std::string>())) >
                0.01)
                return false;
        return true;
    };
    for (size_t b = 0; b < boards.size(); ++b)
        for (const auto& [id, transform] : placed)
            if (const json* widget = findOnBoard(boards[b], "widgets", id))
                if (!samePlace((*widget)["transform"], transform))
                    return "participant " + std::to_string(b) + " shows widget " + id + " at " +
                           (*widget)["transform"].dump() + ", its last move put it at " +
                           transform.dump();
    return "";
}

// What must hold beyond equality: every finished stroke with all its points, unless erased;
// every erased stroke gone; every inserted widget there.
std::string lostWork(const std::vector<std::unique_ptr<Participant>>& participants,
                     const std::vector<json>& boards) {
    std::set<std::string> erased;
    for (const auto& participant : participants)
        for (const auto& [sent, answer] : participant->answers())
            for (const auto& id : answer.value("erased", json::array())) erased.insert(id);
    for (size_t p = 0; p < participants.size(); ++p) {
        for (const auto& [sent, answer] : participants[p]->answers()) {
            for (size_t b = 0; b < boards.size(); ++b) {
                if (answer.contains("stroke") && answer["stroke"].is_string()) {
                    const std::string id = answer["stroke"];
                    const json* stroke = findOnBoard(boards[b], "strokes", id);
                    if (erased.count(id)) {
                        if (stroke)
                            return "participant " + std::to_string(b) +
                                   " still has erased stroke " + id;
                        continue;
                    }
                    if (!stroke)
                        return "participant " + std::to_string(b) + " lacks stroke " + id +
                               " that participant " + std::to_string(p) + " drew";
                    const json expected =
                        VLTest::strokeDump(id, "", VLConverge::pointTriples(sent));
                    if ((*stroke)["points"] != expected["points"])
                        return "participant " + std::to_string(b) + " has stroke " + id +
                               " with other points";
                }
                if (answer.contains("widget") && answer["widget"].is_string() &&
                    !findOnBoard(boards[b], "widgets", answer["widget"]))
                    return "participant " + std::to_string(b) + " lacks widget " +
                           answer["widget"].get<std::string>();
            }
        }
    }
    return "";
}

// Every text block inserted is on every board with one text its participants typed: the
// boards' equality already says which one, the same everywhere.
std::string lostTextBlocks(const std::vector<std::unique_ptr<Participant>>& participants,
                           const std::vector<json>& boards) {
    std::set<std::string> typed;
    for (const auto& participant : participants)
        for (const auto& [sent, answer] : participant->answers()) {
            if (answer.contains("text") && answer["text"].is_string())
                typed.insert("text " + answer["text"].get<std::string>() + " " +
                             sent.value("text", ""));
            if (answer.value("edited", false))
                for (int n = 1; n <= sent.value("edits", 0); ++n)
                    typed.insert("text " + sent.value("resource", "") + " " +
                                 sent.value("text", "") + " " + std::to_string(n));
        }
    for (const auto& participant : participants)
        for (const auto& [sent, answer] : participant->answers()) {
            if (!answer.contains("text") || !answer["text"].is_string()) continue;
            const std::string prefix = "text " + answer["text"].get<std::string>() + " ";
            for (size_t b = 0; b < boards.size(); ++b) {
                std::string shown;
                for (const auto& page : boards[b]["pages"])
                    for (const auto& text : page.value("texts", json::array()))
                        if (text.get<std::string>().rfind(prefix, 0) == 0) shown = text;
                if (shown.empty()) return "participant " + std::to_string(b) + " lacks " + prefix;
                if (!typed.count(shown))
                    return "participant " + std::to_string(b) + " shows \"" + shown +
                           "\", typed by no one";
            }
        }
    return "";
}

// Every board shows the texts the schedule names.
std::string missingTexts(const VLConverge::Schedule& schedule, const std::vector<json>& boards) {
    for (const auto& expected : schedule.shownTexts)
        for (size_t b = 0; b < boards.size(); ++b) {
            bool shown = false;
            for (const auto& page : boards[b]["pages"])
                for (const auto& text : page.value("texts", json::array()))
                    shown = shown || text == expected;
            if (!shown)
                return "participant " + std::to_string(b) + " does not show \"" + expected + "\"";
        }
    return "";
}

// Who made the strokes and widgets a difference names, and the faults of the schedule.
std::string origins(const std::vector<std::unique_ptr<Participant>>& participants,
                    const VLConverge::Schedule& schedule, const std::string& difference) {
    static const char* const kFaultNames[] = {
        "drop",       "close 4000", "register withheld", "register late",
        "relay held", "slow files", "quiet link",        "lost mid-stroke"};
    std::string text;
    for (size_t p = 0; p < participants.size(); ++p)
        for (const auto& [sent, answer] : participants[p]->answers())
            for (const char* key : {"stroke", "widget", "text"})
                if (answer.contains(key) && answer[key].is_string() &&
                    difference.find(answer[key].get<std::string>()) != std::string::npos)
                    text += "\n  " + std::string(key) + " " + answer[key].get<std::string>() +
                            " made by participant " + std::to_string(p) + " at operation " +
                            std::to_string(sent.value("step", -1));
    for (const auto& fault : schedule.faults)
        text += "\n  fault " + std::string(kFaultNames[fault.kind]) + " on participant " +
                std::to_string(fault.participant) + ", operations " + std::to_string(fault.start) +
                " to " + std::to_string(fault.end);
    return text;
}

// A new participant enters the topic; an error text when it could not.
std::string join(VLTest::StandIn& server, std::vector<std::unique_ptr<Participant>>& participants,
                 const std::string& logPrefix) {
    const int number = static_cast<int>(participants.size());
    participants.push_back(std::make_unique<Participant>(
        number + 1, logPrefix + "-participant-" + std::to_string(number) + ".log"));
    const json joined = participants.back()->ask({{"op", "join"},
                                                  {"port", server.port()},
                                                  {"sender", participants.back()->sender},
                                                  {"session", participants.back()->session},
                                                  {"topic", kTopic},
                                                  {"fileGroup", kFileGroup}});
    if (joined.value("ok", false)) return "";
    return "participant " + std::to_string(number) + " could not join: " + joined.dump() + "\n" +
           participants.back()->logTail();
}

// The schedule's operations and faults on three participants; then a fourth joins, whose board
// is the service's page as it gives it to anyone who enters.
Outcome runSchedule(const VLConverge::Schedule& schedule, const std::string& name,
                    const std::string& logs) {
    Outcome outcome;
    outcome.faults = schedule.faults.size();
    VLTest::TempDir scratch;
    const std::string dir = logs.empty() ? scratch.path() : logs + "/";
    if (!logs.empty()) std::filesystem::create_directories(logs);
    const std::string logPrefix = dir + name;
    VLTest::StandIn server;
    server.rememberBoard(pageDocument());
    std::vector<std::unique_ptr<Participant>> participants;
    for (int i = 0; i < VLConverge::kParticipants; ++i) {
        outcome.detail = join(server, participants, logPrefix);
        if (!outcome.detail.empty()) return outcome;
    }

    for (size_t step = 0; step < schedule.operations.size(); ++step) {
        for (const auto& fault : schedule.faults) {
            const auto& session = participants[fault.participant]->session;
            if (fault.start == step && !delayed(fault)) applyFault(server, fault, session, true);
            if (fault.end == step) applyFault(server, fault, session, false);
        }
        const Operation& operation = schedule.operations[step];
        json sent = command(operation);
        sent["step"] = step;
        const size_t actionsBefore = server.boardActions(kTopic);
        if (!participants[operation.participant]->send(sent)) {
            outcome.detail = "participant " + std::to_string(operation.participant) +
                             " stopped answering at operation " + std::to_string(step) + "\n" +
                             participants[operation.participant]->logTail();
            return outcome;
        }
        for (const auto& fault : schedule.faults) {
            if (fault.start != step || !delayed(fault)) continue;
            auto& faulted = *participants[fault.participant];
            // Its own operation under way is the one the fault is to meet.
            if (fault.participant != operation.participant && !faulted.collect()) {
                outcome.detail = "participant " + std::to_string(fault.participant) +
                                 " stopped answering before its fault\n" + faulted.logTail();
                return outcome;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(fault.delayMs));
            const auto readLimit = Clock::now() + kAnswerLimit;
            while (server.boardActions(kTopic) < actionsBefore + fault.afterActions &&
                   Clock::now() < readLimit)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            applyFault(server, fault, faulted.session, true);
        }
    }
    for (const auto& fault : schedule.faults)
        applyFault(server, fault, participants[fault.participant]->session, false);
    // A loss its participant sent too little to meet would take the page turns of the settling.
    for (auto& participant : participants) server.loseNothing(participant->session);
    for (auto& participant : participants)
        if (!participant->collect()) {
            outcome.detail = "a participant stopped answering\n" + participant->logTail();
            return outcome;
        }
    outcome.detail = join(server, participants, logPrefix);
    if (!outcome.detail.empty()) return outcome;

    size_t silent = 0;
    const auto settled = settledBoards(server, participants, silent);
    if (!settled.empty()) {
        outcome.detail = shownPageDifference(server, participants, schedule.shownPage);
        if (!outcome.detail.empty()) {
            outcome.detail += origins(participants, schedule, outcome.detail);
            return outcome;
        }
    }
    const auto boards =
        settled.empty() ? settled : settledDocuments(server, participants, settled, silent);
    if (boards.empty()) {
        outcome.detail = "participant " + std::to_string(silent) +
                         " did not answer with its board\n" + participants[silent]->logTail();
        return outcome;
    }
    if (!logs.empty())
        for (size_t i = 0; i < boards.size(); ++i)
            std::ofstream(logPrefix + "-board-" + std::to_string(i) + ".json")
                << boards[i].dump(1) << "\n";
    for (size_t i = 1; i < boards.size(); ++i) {
        const std::string difference = VLTest::firstDifference(boards[0], boards[i]);
        if (!difference.empty()) {
            outcome.detail = "participants 0 and " + std::to_string(i) + " differ at " +
                             difference + origins(participants, schedule, difference);
            return outcome;
        }
    }
    outcome.detail = lostWork(participants, boards);
    if (outcome.detail.empty()) outcome.detail = lostTextBlocks(participants, boards);
    if (outcome.detail.empty()) outcome.detail = missingTexts(schedule, boards);
    if (outcome.detail.empty() && schedule.movesChecked)
        outcome.detail = lostMoves(participants, boards);
    outcome.passed = outcome.detail.empty();
    if (!outcome.passed) outcome.detail += origins(participants, schedule, outcome.detail);
    if (outcome.passed) {
        size_t strokes = 0, widgets = 0;
        for (const auto& page : boards[0]["pages"]) {
            strokes += page["strokes"].size();
            widgets += page["widgets"].size();
        }
        outcome.detail = std::to_string(boards[0]["pages"].size()) + " pages, " +
                         std::to_string(strokes) + " strokes, " + std::to_string(widgets) +
                         " widgets";
    }
    return outcome;
}

}  // namespace

Outcome runSeed(unsigned seed, size_t operations, bool races, const std::string& logs) {
    return runSchedule(VLConverge::makeSchedule(seed, operations, races),
                       "seed-" + std::to_string(seed), logs);
}

// The fixed loss cases, one after the other; 0 when all passed.
int runLossCases(const std::string& logs) {
    size_t passed = 0;
    const auto cases = VLConverge::lossCases();
    for (size_t i = 0; i < cases.size(); ++i) {
        const Outcome outcome = runSchedule(cases[i].second, "case-" + std::to_string(i), logs);
        passed += outcome.passed;
        std::printf("%s: %s: %s\n", cases[i].first.c_str(), outcome.passed ? "passed" : "FAILED",
                    outcome.detail.c_str());
        std::fflush(stdout);
    }
    std::printf("%zu of %zu loss cases passed\n", passed, cases.size());
    return passed == cases.size() ? 0 : 1;
}

int main(int argc, char** argv) {
    std::vector<unsigned> seeds;
    bool table = false;
    std::string logs;
    size_t operations = VLConverge::kDefaultOperations;
    bool races = true;
    if (argc >= 2 && !std::strcmp(argv[1], "--losses"))
        return runLossCases(argc >= 4 && !std::strcmp(argv[2], "--logs") ? argv[3] : "");
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--logs")) {
            logs = argv[i + 1];
            continue;
        }
        const unsigned value = static_cast<unsigned>(std::stoul(argv[i + 1]));
        if (!std::strcmp(argv[i], "--operations")) {
            operations = value;
        } else if (!std::strcmp(argv[i], "--races")) {
            races = value != 0;
        } else if (!std::strcmp(argv[i], "--seed")) {
            seeds.push_back(value);
        } else if (!std::strcmp(argv[i], "--seeds")) {
            table = true;
            for (unsigned seed = 1; seed <= value; ++seed) seeds.push_back(seed);
        }
    }
    if (seeds.empty()) {
        std::fprintf(stderr,
                     "usage: converge_driver --seed N [--seed M ...] | --seeds N"
                     " [--operations N] [--races 0] [--logs DIR]\n");
        return 2;
    }
    if (table) std::printf("seed | operations | faults | result | time\n");
    size_t passed = 0;
    const auto runStart = Clock::now();
    for (unsigned seed : seeds) {
        const auto start = Clock::now();
        const Outcome outcome = runSeed(seed, operations, races, logs);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        passed += outcome.passed;
        if (table)
            std::printf("%u | %zu | %zu | %s | %.1f s\n", seed, operations, outcome.faults,
                        outcome.passed ? "pass" : "FAIL", seconds);
        std::printf("seed %u: %s in %.1f s with %zu faults: %s\n", seed,
                    outcome.passed ? "passed" : "FAILED", seconds, outcome.faults,
                    outcome.detail.c_str());
        std::fflush(stdout);
    }
    std::printf("%zu of %zu seeds passed, %zu operations each, in %.1f s\n", passed, seeds.size(),
                operations, std::chrono::duration<double>(Clock::now() - runStart).count());
    return passed == seeds.size() ? 0 : 1;
}
