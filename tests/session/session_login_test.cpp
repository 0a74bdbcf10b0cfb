#include "session/session.h"

#include "io/velorin_business_interface.h"
#include "io/velorin_network_interface.h"
#include "io/velorin_service.h"
#include "session/message_codec.h"
#include "support/app_notify_recorder.h"
#include "support/eventually.h"
#include "support/meeting_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using mardusk::whiteboard::service::decompress_message;
using mardusk::whiteboard::service::is_sync_action_frame;
using mardusk::whiteboard::service::register_frame;

const char* const kLoginSender = "aaaaaaaa-0000-0000-0000-000000000001";
const char* const kLoginSessionId = "bbbbbbbb-0000-0000-0000-000000001234";

class SessionLogin : public VLTest::MeetingFixture {};

// A session whose connection refuses its action frames on demand, as one whose link is ending
// does before the end is reported.
class RefusingSession : public mardusk::whiteboard::service::session {
public:
    std::atomic<bool> refuse{false};

protected:
    bool queue_frame(const std::string& frame) override {
        if (refuse && is_sync_action_frame(frame)) return false;
        return session::queue_frame(frame);
    }
};

// The sync_action frames' packed actions, in the order the stand-in read them.
std::vector<std::string> actionsRead(const std::vector<std::string>& texts) {
    std::vector<std::string> actions;
    for (const auto& text : texts) {
        if (!is_sync_action_frame(text)) continue;
        actions.push_back(decompress_message(nlohmann::json::parse(text)["params"][2]));
    }
    return actions;
}

// The board actions and topic joins among the stand-in's records, in the order it read them.
std::vector<std::string> actionsAndJoins(const nlohmann::json& records) {
    std::vector<std::string> found;
    for (const auto& record : records) {
        const std::string text = record.value("text", "");
        if (text.find("\"sync_action\"") != std::string::npos)
            found.push_back("action");
        else if (text.find("/Velorin/meeting/join") != std::string::npos)
            found.push_back("join");
    }
    return found;
}

TEST_F(SessionLogin, RegisterReplyDecidesTheLogin) {
    const struct {
        int subType;
        int status;
    } cases[] = {{3, 0}, {7, 0}, {-5, 0}, {0, 1}, {1, 3}, {2, 2}, {4, 9}};
    for (const auto& c : cases) {
        m_server.setRegisterReply(c.subType);
        EXPECT_EQ(session().login(kLoginSender, kLoginSessionId, ""), c.status) << c.subType;
        if (c.status == 0) {
            EXPECT_TRUE(m_signals->waitFor("registered", 1)) << c.subType;
            EXPECT_TRUE(session().registered());
            EXPECT_EQ(session().login(kLoginSender, kLoginSessionId, ""), 4) << "while registered";
            VLIO::VelorinService::instance().logout();
            EXPECT_TRUE(m_signals->waitFor("error:session error: code:10:10")) << c.subType;
        } else {
            // The refusal stands: the session closed the connection itself.
            const std::string error = "error:session error: code:" + std::to_string(c.status) +
                                      ":" + std::to_string(c.status);
            EXPECT_TRUE(m_signals->waitFor(error)) << c.subType;
        }
        EXPECT_FALSE(session().registered());
        m_signals.reset();
        m_signals = std::make_unique<VLTest::SessionSignals>(session());
    }
    // Every attempt sent exactly the register frame, values as given.
    for (const auto& text : m_server.texts("text"))
        EXPECT_EQ(text, register_frame(kLoginSessionId, kLoginSender));
}

TEST_F(SessionLogin, ALoginRightAfterALogoutStartsAnew) {
    for (int round = 0; round < 5; ++round) {
        ASSERT_EQ(session().login(kLoginSender, kLoginSessionId, ""), 0) << round;
        session().logout();
        EXPECT_FALSE(session().registered()) << round;
    }
    session().logout();
}

TEST_F(SessionLogin, NetworkFailuresGive5AndSilenceGives6) {
    auto limits = VLTest::ampleLimits();
    limits.connection.connect = std::chrono::milliseconds(500);
    session().set_limits(limits);
    m_server.holdHandshake(true);
    EXPECT_EQ(session().login(kLoginSender, kLoginSessionId, ""), 5) << "withheld handshake";
    m_server.holdHandshake(false);
    EXPECT_TRUE(m_signals->waitFor("error:session error: code:5:5"));

    // Whether the connection opens within the login limit or not, silence gives 6.
    limits = VLTest::ampleLimits();
    limits.login = std::chrono::milliseconds(1000);
    session().set_limits(limits);
    m_server.setRegisterReply(std::nullopt);
    EXPECT_EQ(session().login(kLoginSender, kLoginSessionId, ""), 6) << "no register reply";
    EXPECT_TRUE(m_signals->waitFor("error:session error: code:6:6"));
    session().set_limits(VLTest::ampleLimits());

    // A close by the server before the reply.
    auto login = std::async(std::launch::async,
                            [&] { return session().login(kLoginSender, kLoginSessionId, ""); });
    ASSERT_TRUE(m_server.waitForCount("text", 2));
    m_server.close(4000, "bye");
    EXPECT_EQ(login.get(), 5);
    EXPECT_TRUE(m_signals->waitFor("error:session error:bye code:5:5"));

    int port;
    {
        VLTest::StandIn gone;
        port = gone.port();
    }
    VLIO::ServerInfo refused;
    refused.set("127.0.0.1", std::to_string(port).c_str(), "ws");
    VLIO::VelorinService::instance().setServer("sdk", refused);
    EXPECT_EQ(session().login(kLoginSender, kLoginSessionId, ""), 5) << "refused port";
}

// A logout ends a login that waits for its reply: left waiting, it kept its connection for the
// whole login limit and, timing out then, closed the connection of whatever login came next.
TEST_F(SessionLogin, ALogoutEndsALoginThatWaitsForItsReply) {
    m_server.setRegisterReply(std::nullopt);
    auto login = std::async(std::launch::async,
                            [&] { return session().login(kLoginSender, kLoginSessionId, ""); });
    ASSERT_TRUE(m_server.waitForCount("text", 1));
    session().logout();
    ASSERT_EQ(login.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(login.get(), 10);
    m_server.setRegisterReply(3);
    EXPECT_EQ(session().login(kLoginSender, kLoginSessionId, ""), 0);
    EXPECT_TRUE(session().registered());
}

TEST_F(SessionLogin, ATcpDropReportsTheEndAndANewLoginWorksFromTheErrorCallback) {
    loginAs(kLoginSender, kLoginSessionId);
    // The application's reconnect: a new thread that logs in again from the error callback.
    std::promise<int> relogin;
    std::thread reconnect;
    bool first = true;
    const boost::signals2::scoped_connection hook =
        session().on_error.connect([&](const char*, int) {
            if (!first) return;
            first = false;
            EXPECT_FALSE(session().connection()->started()) << "torn down before the callback";
            reconnect = std::thread(
                [&] { relogin.set_value(session().login(kLoginSender, kLoginSessionId, "")); });
        });
    m_server.drop();
    EXPECT_TRUE(m_signals->waitFor("error:session error: code:5:5"));
    auto result = relogin.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(result.get(), 0);
    reconnect.join();
    EXPECT_TRUE(session().registered());
}

// What a user draws while the connection is down reaches the others once it is back; after a
// logout nothing is kept.
TEST_F(SessionLogin, ActionsSentWhileTheConnectionIsLostLeaveAfterTheNextRegisterReply) {
    session().set_topic_id("topic-1");
    loginAs(kLoginSender, kLoginSessionId);
    m_server.drop();
    ASSERT_TRUE(m_signals->waitFor("error:session error: code:5:5"));
    session().send_action("{\"packetType\":1,\"n\":1}");
    session().send_action("{\"packetType\":1,\"n\":2}");
    ASSERT_EQ(session().login(kLoginSender, kLoginSessionId, ""), 0);
    ASSERT_TRUE(m_server.waitForCount("text", 4));
    const auto texts = m_server.texts("text");
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[1], register_frame(kLoginSessionId, kLoginSender));
    for (int n : {1, 2}) {
        const nlohmann::json frame = nlohmann::json::parse(texts[1 + n]);
        EXPECT_EQ(frame["command"], "sync_action");
        EXPECT_EQ(decompress_message(frame["params"][2]),
                  "{\"packetType\":1,\"n\":" + std::to_string(n) + "}");
    }

    VLIO::VelorinService::instance().logout();
    ASSERT_TRUE(m_signals->waitFor("error:session error: code:10:10"));
    session().send_action("{\"packetType\":1,\"n\":3}");
    ASSERT_EQ(session().login(kLoginSender, kLoginSessionId, ""), 0);
    ASSERT_TRUE(m_server.waitForCount("text", 5));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(m_server.texts("text").size(), 5u) << "only the register frame";
}

// An action the ending connection refused leaves with those held after the loss, ahead of them.
TEST_F(SessionLogin, AnActionTheEndingConnectionRefusedLeavesAfterTheNextRegisterReply) {
    RefusingSession own;
    own.set_topic_id("topic-1");
    VLTest::SessionSignals heard(own);
    ASSERT_EQ(own.login(kLoginSender, kLoginSessionId, ""), 0);
    own.refuse = true;
    own.send_action("{\"packetType\":1,\"n\":1}");
    own.refuse = false;
    m_server.drop();
    ASSERT_TRUE(heard.waitFor("error:session error: code:5:5"));
    own.send_action("{\"packetType\":1,\"n\":2}");
    ASSERT_EQ(own.login(kLoginSender, kLoginSessionId, ""), 0);
    ASSERT_TRUE(m_server.waitForCount("text", 4));
    EXPECT_EQ(
        actionsRead(m_server.texts("text")),
        (std::vector<std::string>{"{\"packetType\":1,\"n\":1}", "{\"packetType\":1,\"n\":2}"}));
}

// A board action's JSON as the sequence senders write its header.
const char* const kLoginPage = "eeeeeeee-0000-4000-8000-00000000000e";

std::string actionText(const std::string& id, bool fragment, bool more) {
    return nlohmann::json{{"_id", id},
                          {"packetType", 1},
                          {"isFragment", fragment},
                          {"hasMoreData", more},
                          {"pageId", kLoginPage}}
        .dump();
}

const std::string kResentNotice =
    "notify_toast(断线前的部分笔迹已重新发送，断线期间被他人擦除的可能重现)";

// The page the service sends on an entry, holding these strokes.
std::string pageHolding(const std::vector<std::string>& strokes) {
    nlohmann::json ink = nlohmann::json::array();
    for (const auto& id : strokes) ink.push_back({{"strokeId", id}, {"pt", ""}});
    return nlohmann::json{{"packetType", 4},
                          {"meetingId", "topic-1"},
                          {"pageId", kLoginPage},
                          {"isFragment", false},
                          {"strokes", ink}}
        .dump();
}

// The service acknowledges nothing: the page it sends after a return tells what it read. The
// strokes written before a loss that the page lacks leave again, whole, once it came; those it
// holds do not, nor other actions, since an old move or edit sent again would undo a newer one.
TEST_F(SessionLogin, StrokesWrittenBeforeALossThatThePageLacksLeaveAgain) {
    VLTest::clearAppNotifications();
    session().set_topic_id("topic-1");
    loginAs(kLoginSender, kLoginSessionId);
    const std::vector<std::string> before = {
        actionText("s1", false, true), actionText("s1", true, false),
        R"({"_id":"m1","packetType":3,"isFragment":false,"hasMoreData":false})",
        actionText("s2", false, false)};
    for (const auto& action : before) session().send_action(action);
    ASSERT_TRUE(m_server.waitForCount("text", 1 + before.size()));
    m_server.drop();
    ASSERT_TRUE(m_signals->waitFor("error:session error: code:5:5"));
    session().send_action(actionText("held", false, false));
    ASSERT_EQ(session().login(kLoginSender, kLoginSessionId, ""), 0);
    session().send_action(actionText("after", false, false));
    ASSERT_TRUE(m_server.waitFor([](const nlohmann::json& records) {
        const auto found = actionsAndJoins(records);
        return std::count(found.begin(), found.end(), "action") >= 6;
    }));
    m_server.push(3, 3, pageHolding({"s2"}), kLoginSessionId);
    ASSERT_TRUE(m_server.waitFor([](const nlohmann::json& records) {
        const auto found = actionsAndJoins(records);
        return std::count(found.begin(), found.end(), "action") >= 8;
    }));
    std::vector<std::string> expected = before;
    for (const auto& again : {actionText("held", false, false), actionText("after", false, false),
                              before[0], before[1]})
        expected.push_back(again);
    EXPECT_EQ(actionsRead(m_server.texts("text")), expected);
    // The page cannot tell a stroke the service never read from one erased meanwhile.
    const auto told = VLTest::appNotifications();
    EXPECT_EQ(std::count(told.begin(), told.end(), kResentNotice), 1);
}

// A page that holds everything written before the loss settles it: nothing leaves again, and
// the user hears of nothing.
TEST_F(SessionLogin, APageHoldingEverythingWrittenBeforeALossTellsNothing) {
    VLTest::clearAppNotifications();
    session().set_topic_id("topic-1");
    loginAs(kLoginSender, kLoginSessionId);
    const std::vector<std::string> before = {actionText("s1", false, true),
                                             actionText("s1", true, false)};
    for (const auto& action : before) session().send_action(action);
    ASSERT_TRUE(m_server.waitForCount("text", 1 + before.size()));
    m_server.drop();
    ASSERT_TRUE(m_signals->waitFor("error:session error: code:5:5"));
    ASSERT_EQ(session().login(kLoginSender, kLoginSessionId, ""), 0);
    m_server.push(3, 3, pageHolding({"s1"}), kLoginSessionId);
    session().send_action(actionText("after", false, false));
    ASSERT_TRUE(m_server.waitFor([](const nlohmann::json& records) {
        const auto found = actionsAndJoins(records);
        return std::count(found.begin(), found.end(), "action") >= 3;
    }));
    std::vector<std::string> expected = before;
    expected.push_back(actionText("after", false, false));
    EXPECT_EQ(actionsRead(m_server.texts("text")), expected);
    const auto told = VLTest::appNotifications();
    EXPECT_EQ(std::count(told.begin(), told.end(), kResentNotice), 0);
}

// A stroke a later action took away, by erasing it or clearing its page, is not sent again: it
// would come back on the others' boards.
TEST_F(SessionLogin, AStrokeTakenAwayBeforeALossIsNotSentAgain) {
    session().set_topic_id("topic-1");
    loginAs(kLoginSender, kLoginSessionId);
    const std::vector<std::string> before = {
        actionText("s0", false, false),
        R"({"_id":"c1","packetType":11,"isFragment":false,"hasMoreData":false,"CommandCode":12,)"
        R"("pageId":"eeeeeeee-0000-4000-8000-00000000000e"})",
        actionText("s1", false, false),
        actionText("s2", false, false),
        R"({"_id":"e1","packetType":15,"isFragment":false,"hasMoreData":false,)"
        R"("erasingResult":["s1"],"pageId":"eeeeeeee-0000-4000-8000-00000000000e"})",
        actionText("s3", false, false)};
    for (const auto& action : before) session().send_action(action);
    ASSERT_TRUE(m_server.waitForCount("text", 1 + before.size()));
    m_server.drop();
    ASSERT_TRUE(m_signals->waitFor("error:session error: code:5:5"));
    ASSERT_EQ(session().login(kLoginSender, kLoginSessionId, ""), 0);
    session().send_action(actionText("after", false, false));
    m_server.push(3, 3, pageHolding({}), kLoginSessionId);
    ASSERT_TRUE(m_server.waitFor([&](const nlohmann::json& records) {
        const auto found = actionsAndJoins(records);
        return std::count(found.begin(), found.end(), "action") >= 9;
    }));
    std::vector<std::string> expected = before;
    for (const auto& again : {actionText("after", false, false), before[3], before[5]})
        expected.push_back(again);
    EXPECT_EQ(actionsRead(m_server.texts("text")), expected);
}

// A loss reported while the thread that wrote a stroke is put aside, as on a busy machine, before
// it could remember the stroke as written: the stroke leaves again all the same.
TEST_F(SessionLogin, AStrokeLostAsItIsWrittenLeavesAgainWhenItsWriterIsSlowToGoOn) {
    // The thread that queued the lost stroke waits a while for the loss to be reported.
    class SlowWriter : public mardusk::whiteboard::service::session {
    public:
        std::string slow;

    protected:
        bool queue_frame(const std::string& frame) override {
            const bool queued = session::queue_frame(frame);
            if (!queued || actionsRead({frame}) != std::vector<std::string>{slow}) return queued;
            // Once: sent again, it goes at once.
            slow.clear();
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (registered() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return queued;
        }
    };
    SlowWriter own;
    own.set_topic_id("topic-1");
    VLTest::SessionSignals heard(own);
    ASSERT_EQ(own.login(kLoginSender, kLoginSessionId, ""), 0);
    const std::string lost = actionText("lost", false, false);
    own.slow = lost;
    m_server.loseNext(kLoginSessionId);
    own.send_action(lost);
    ASSERT_TRUE(heard.waitFor("error:session error: code:5:5"));
    ASSERT_EQ(own.login(kLoginSender, kLoginSessionId, ""), 0);
    m_server.push(3, 3, pageHolding({}), kLoginSessionId);
    EXPECT_TRUE(m_server.waitFor([](const nlohmann::json& records) {
        const auto found = actionsAndJoins(records);
        return std::count(found.begin(), found.end(), "action") >= 2;
    }));
    EXPECT_EQ(actionsRead(m_server.texts("text")), (std::vector<std::string>{lost, lost}));
}

// Held frames past their bound go by whole actions: a stroke whose head was trimmed loses its
// fragments, those held with it, those sent while still held and those sent once the link is
// back; a stroke whose head was kept goes whole.
TEST_F(SessionLogin, AStrokeTrimmedFromTheHeldFramesNeverLeavesAsATail) {
    constexpr size_t kHeldBound = 64;
    auto limits = VLTest::ampleLimits();
    limits.held_actions = kHeldBound;
    session().set_limits(limits);
    session().set_topic_id("topic-1");
    loginAs(kLoginSender, kLoginSessionId);
    m_server.drop();
    ASSERT_TRUE(m_signals->waitFor("error:session error: code:5:5"));

    session().send_action(actionText("cut", false, true));
    session().send_action(actionText("cut", true, true));
    for (size_t n = 0; n < kHeldBound - 1; ++n)
        session().send_action(actionText("single " + std::to_string(n), false, false));
    // Past the bound: the cut stroke, the oldest, goes with its held fragment.
    session().send_action(actionText("kept", false, true));
    session().send_action(actionText("kept", true, false));
    session().send_action(actionText("cut", true, true));
    ASSERT_EQ(session().login(kLoginSender, kLoginSessionId, ""), 0);
    session().send_action(actionText("cut", true, false));
    session().send_action(actionText("after", false, false));

    // Two register frames, the singles, the kept stroke whole, the last action.
    const size_t expected = 2 + (kHeldBound - 1) + 2 + 1;
    ASSERT_TRUE(m_server.waitForCount("text", expected));
    const auto actions = actionsRead(m_server.texts("text"));
    ASSERT_EQ(actions.size(), expected - 2);
    for (const auto& action : actions)
        EXPECT_NE(nlohmann::json::parse(action)["_id"], "cut") << action;
    EXPECT_EQ(nlohmann::json::parse(actions.front())["_id"], "single 0");
    const std::vector<std::string> last(actions.end() - 3, actions.end());
    EXPECT_EQ(last, (std::vector<std::string>{actionText("kept", false, true),
                                              actionText("kept", true, false),
                                              actionText("after", false, false)}));
}

// A stroke of 25 samples as the board sends it: its head and two fragments.
std::vector<std::string> strokeFrames(const std::string& id) {
    std::vector<std::string> frames;
    int sample = 0;
    for (const auto& [fragment, more] : {std::pair{false, true}, {true, true}, {true, false}}) {
        nlohmann::json points = nlohmann::json::array();
        for (int n = 0; n < (fragment ? 12 : 1); ++n, ++sample)
            points.push_back({100 + sample * 3, 200 + sample * 2, 0.5});
        frames.push_back(nlohmann::json{
            {"_id", id},
            {"packetType", 1},
            {"isFragment", fragment},
            {"hasMoreData", more},
            {"points",
             points}}.dump());
    }
    return frames;
}

// The ids of the strokes among the actions read, in order, each checked to have arrived whole:
// its head, then its fragments through the last.
std::vector<std::string> wholeStrokes(const std::vector<std::string>& actions) {
    std::vector<std::string> ids;
    std::string open;
    for (const auto& text : actions) {
        const nlohmann::json action = nlohmann::json::parse(text);
        const std::string id = action["_id"];
        if (!action["isFragment"].get<bool>()) {
            EXPECT_EQ(open, "") << "cut before its last frame";
            open = id;
        } else {
            EXPECT_EQ(id, open) << "a fragment without its head";
        }
        if (action["hasMoreData"].get<bool>()) continue;
        if (id == open) ids.push_back(id);
        open.clear();
    }
    EXPECT_EQ(open, "") << "cut before its last frame";
    return ids;
}

const std::string kHeldTrimmedNotice = "notify_toast(网络断开期间的部分笔迹未能发送)";

class SessionHold : public SessionLogin {
protected:
    // What the stand-in read after a loss: the strokes held (each checked whole) and the bytes
    // of their frames.
    struct held_read {
        std::vector<std::string> ids;
        size_t bytes = 0;
    };

    // Drops the registered link, draws the strokes, logs in again and sends one more stroke.
    held_read drawOffline(int strokes) {
        session().set_topic_id("topic-1");
        m_server.drop();
        EXPECT_TRUE(m_signals->waitFor("error:session error: code:5:5", ++m_drops));
        VLTest::clearAppNotifications();
        const size_t before = m_server.texts("text").size();
        for (int n = 0; n < strokes; ++n)
            for (const auto& frame : strokeFrames("stroke " + std::to_string(n)))
                session().send_action(frame);
        const int login = session().login(kLoginSender, kLoginSessionId, "");
        EXPECT_EQ(login, 0);
        if (login != 0) return {};
        const std::vector<std::string> after = strokeFrames("after");
        for (const auto& frame : after) session().send_action(frame);
        // Past the register frame, up to the stroke sent after it.
        std::vector<std::string> texts;
        if (!VLTest::eventually([&] {
                texts = m_server.texts("text");
                return texts.size() >= before + 1 + after.size() &&
                       actionsRead({texts.back()}) == std::vector<std::string>{after.back()};
            })) {
            ADD_FAILURE() << "the stroke sent after the return never came";
            return {};
        }
        texts.erase(texts.begin(), texts.begin() + before + 1);
        texts.erase(texts.end() - after.size(), texts.end());
        held_read read;
        read.ids = wholeStrokes(actionsRead(texts));
        for (const auto& text : texts) read.bytes += text.size();
        return read;
    }

    size_t noticesTold() {
        const auto told = VLTest::appNotifications();
        return std::count(told.begin(), told.end(), kHeldTrimmedNotice);
    }

    size_t m_drops = 0;
};

// A few thousand strokes drawn offline are held whole: every one reaches the others.
TEST_F(SessionHold, AnOfflineBurstOfStrokesIsHeldAndLeavesWhole) {
    constexpr int kStrokes = 2000;
    // The register reply comes behind every stroke held: on a loaded machine that takes longer
    // than the fixture's login limit.
    auto limits = VLTest::ampleLimits();
    limits.login = std::chrono::seconds(60);
    session().set_limits(limits);
    loginAs(kLoginSender, kLoginSessionId);
    const std::vector<std::string> ids = drawOffline(kStrokes).ids;
    ASSERT_EQ(ids.size(), size_t(kStrokes));
    for (int n = 0; n < kStrokes; ++n) EXPECT_EQ(ids[n], "stroke " + std::to_string(n));
    EXPECT_EQ(noticesTold(), 0u);
}

// Past either bound the oldest strokes go whole, the newest are kept, and the user is told once.
TEST_F(SessionHold, StrokesPastTheHeldBoundsGoWholeAndTheUserIsToldOnce) {
    struct bound {
        const char* name;
        size_t actions;
        size_t bytes;
    };
    loginAs(kLoginSender, kLoginSessionId);
    for (const bound& held : {bound{"actions", 40, 64 << 20}, bound{"bytes", 32768, 20000}}) {
        SCOPED_TRACE(held.name);
        auto limits = VLTest::ampleLimits();
        limits.held_actions = held.actions;
        limits.held_bytes = held.bytes;
        session().set_limits(limits);
        const held_read read = drawOffline(200);
        ASSERT_FALSE(read.ids.empty());
        EXPECT_LE(read.ids.size(), held.actions);
        EXPECT_LT(read.ids.size(), 200u);
        EXPECT_EQ(read.ids.back(), "stroke 199");
        EXPECT_LE(read.bytes, held.bytes);
        EXPECT_EQ(noticesTold(), 1u);
    }
}

// The server builds a joining board from the actions it has read by the join: those held over a
// reconnect must reach it first, even when it reads slowly.
TEST_F(SessionLogin, AJoinAfterAReconnectReachesTheServerAfterTheHeldActions) {
    const std::string topic = "cccccccc-0000-0000-0000-000000000001";
    session().set_topic_id(topic);
    loginAs(kLoginSender, kLoginSessionId);
    m_server.drop();
    ASSERT_TRUE(m_signals->waitFor("error:session error: code:5:5"));
    session().send_action("{\"packetType\":1,\"n\":1}");
    session().send_action("{\"packetType\":1,\"n\":2}");
    m_server.delayReads(500);
    ASSERT_EQ(session().login(kLoginSender, kLoginSessionId, ""), 0);
    ASSERT_EQ(session().join_room(topic), 0);
    EXPECT_EQ(actionsAndJoins(m_server.records()),
              (std::vector<std::string>{"action", "action", "join"}));
    m_server.delayReads(0);
}

// A server that reads on too slowly does not keep the participant out of its topic.
TEST_F(SessionLogin, AJoinWaitsForTheServerToReadOnlyUpToItsLimit) {
    const std::string topic = "cccccccc-0000-0000-0000-000000000001";
    auto limits = VLTest::ampleLimits();
    limits.join_flush = std::chrono::milliseconds(300);
    session().set_limits(limits);
    session().set_topic_id(topic);
    // The register frame is read at once, the next frame two seconds later.
    m_server.delayReads(2000);
    loginAs(kLoginSender, kLoginSessionId);
    session().send_action("{\"packetType\":1,\"n\":1}");
    EXPECT_EQ(session().join_room(topic), 0);
    EXPECT_EQ(actionsAndJoins(m_server.records()), std::vector<std::string>{"join"});
    m_server.delayReads(0);
}

TEST_F(SessionLogin, AServerThatStopsAnsweringIsReportedWithinTheIdleLimit) {
    auto limits = VLTest::ampleLimits();
    limits.connection.ping_interval = std::chrono::milliseconds(100);
    limits.connection.idle_timeout = std::chrono::milliseconds(1000);
    session().set_limits(limits);
    loginAs(kLoginSender, kLoginSessionId);
    m_server.freeze(true);
    EXPECT_TRUE(m_signals->waitFor("error:session error: code:5:5", 1, std::chrono::seconds(10)));
    EXPECT_FALSE(session().registered());
    m_server.freeze(false);
}

std::atomic<int> reportsHeard{0};
std::atomic<int> reportsAfter{0};

void countReport(const char*, int) {
    ++reportsHeard;
}

// Connected after countReport, so each report reaches it once countReport had its turn.
void countAfter(const char*, int) {
    ++reportsAfter;
}

// The application takes its error callback back before it ends, since the engine outlives it and
// reports from its own threads: a callback taken back hears nothing of the session after that.
TEST_F(SessionLogin, AnErrorCallbackTakenBackHearsNoLaterReport) {
    VLIO::VelorinNetworkInterface::setSessionErrorCallback(&countReport);
    VLIO::VelorinNetworkInterface::setSessionErrorCallback(&countAfter);
    loginAs(kLoginSender, kLoginSessionId);
    m_server.drop();
    ASSERT_TRUE(VLTest::eventually([] { return reportsAfter == 1; }));
    EXPECT_EQ(reportsHeard, 1);

    VLIO::VelorinNetworkInterface::clearSessionErrorCallback(&countReport);
    ASSERT_EQ(session().login(kLoginSender, kLoginSessionId, ""), 0);
    m_server.drop();
    ASSERT_TRUE(VLTest::eventually([] { return reportsAfter == 2; }));
    EXPECT_EQ(reportsHeard, 1);
    VLIO::VelorinNetworkInterface::clearSessionErrorCallback(&countAfter);
}

TEST_F(SessionLogin, TheFacadeTakesTheIdentitiesOnlyOnSuccess) {
    auto& service = VLIO::VelorinService::instance();
    service.setSender("");
    service.setSessionId("");
    m_server.setRegisterReply(2);
    EXPECT_EQ(VLIO::VelorinBusinessInterface::login(kLoginSender, kLoginSessionId), 2);
    EXPECT_FALSE(service.getSessionId().isValid());
    m_server.setRegisterReply(3);
    EXPECT_EQ(VLIO::VelorinBusinessInterface::login(kLoginSender, kLoginSessionId), 0);
    EXPECT_EQ(service.getSessionId().str(), kLoginSessionId);
    EXPECT_EQ(service.getSender().str(), kLoginSender);
    VLIO::VelorinBusinessInterface::logout();
    EXPECT_TRUE(m_signals->waitFor("error:session error: code:10:10"));
    EXPECT_FALSE(logged(kLoginSessionId)) << "session ids stay out of the log";
}

}  // namespace
