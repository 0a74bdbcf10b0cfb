#include "app/board_fixture.h"

#include "service/mediaboardsvc.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <atomic>
#include <thread>

using mardusk::velorin::service::mediaboardsvc;
using VLTest::AppWorld;
using VLTest::requests_to;
using VLTest::StandIn;

namespace {

class ReconnectTest : public VLTest::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        ASSERT_TRUE(enter());
    }
    void TearDown() override {
        AppWorld::get().stand_in().setRegisterReply(3);
        BoardTest::TearDown();
    }
    // Register frames the stand-in received carrying the session id.
    static size_t registers() {
        size_t count = 0;
        for (const std::string& text : AppWorld::get().stand_in().texts("text"))
            if (text.find("\"register\"") != std::string::npos &&
                text.find("\"S\"") != std::string::npos)
                ++count;
        return count;
    }
};

// The reconnect runs on the connection's callback thread, which holds its lock while it calls
// back into the engine service.
TEST_F(ReconnectTest, ConcurrencyADroppedSessionLogsInAgainAndReentersTopicAndChatRoom) {
    QSignalSpy aborted(mediaboardsvc::instance(), &mediaboardsvc::on_session_aborted);
    QSignalSpy reconnected(mediaboardsvc::instance(), &mediaboardsvc::on_session_reconnected);
    const size_t joins = requests_to("/Velorin/meeting/join").size();
    const size_t registered = registers();
    AppWorld::get().stand_in().drop();
    ASSERT_TRUE(VLTest::wait_until([&] { return reconnected.count() == 1; }, 30000));
    EXPECT_EQ(aborted.count(), 1);
    EXPECT_EQ(registers(), registered + 1);
    const auto rejoined = requests_to("/Velorin/meeting/join");
    ASSERT_EQ(rejoined.size(), joins + 1);
    EXPECT_TRUE(rejoined.back().request_line.contains("topicId=T"));
    EXPECT_TRUE(requests_to("/Velorin/chat/joinChatRoom").back().body.contains("chatRoomId=12"));
    EXPECT_EQ(mediaboardsvc::instance()->session_id(), "S");
    EXPECT_TRUE(VLTest::log_text().contains("reconnect with userid [u1], sessionid [...S]"));
}

// The reconnect runs on the thread that reported the error while the GUI thread reads the ids.
TEST_F(ReconnectTest, ConcurrencyAnAlreadyRegisteredSessionStillReentersTheTopic) {
    QSignalSpy reconnected(mediaboardsvc::instance(), &mediaboardsvc::on_session_reconnected);
    const size_t joins = requests_to("/Velorin/meeting/join").size();
    std::atomic<bool> done{false};
    std::thread engine([&done] {
        mediaboardsvc::instance()->handle_session_aborted();
        done = true;
    });
    while (!done) {
        EXPECT_EQ(mediaboardsvc::instance()->session_id(), "S");
        EXPECT_EQ(mediaboardsvc::instance()->account_id(), "u1");
    }
    engine.join();
    EXPECT_EQ(reconnected.count(), 1);
    EXPECT_EQ(requests_to("/Velorin/meeting/join").size(), joins + 1);
}

TEST_F(ReconnectTest, AFailedReloginIsLoggedAndNotAnnounced) {
    QSignalSpy aborted(mediaboardsvc::instance(), &mediaboardsvc::on_session_aborted);
    QSignalSpy reconnected(mediaboardsvc::instance(), &mediaboardsvc::on_session_reconnected);
    const int failures_before = VLTest::log_text().count("reconnection failed");
    AppWorld::get().stand_in().setRegisterReply(std::nullopt);
    AppWorld::get().stand_in().drop();
    ASSERT_TRUE(VLTest::wait_until([&] { return registers() >= 2; }, 20000));
    AppWorld::get().stand_in().close(4000, "refused");
    ASSERT_TRUE(VLTest::wait_until(
        [&] { return VLTest::log_text().count("reconnection failed") > failures_before; }, 30000));
    EXPECT_GE(aborted.count(), 1);
    EXPECT_EQ(reconnected.count(), 0);
}

// The service takes the connection but refuses the login, then answers a later one: the retries
// go on, each after a longer wait, until the program is back in its topic and chat room.
TEST_F(ReconnectTest, ConcurrencyAFailedReloginIsRetriedUntilTheServiceAnswers) {
    QSignalSpy reconnected(mediaboardsvc::instance(), &mediaboardsvc::on_session_reconnected);
    StandIn& standIn = AppWorld::get().stand_in();
    const size_t joins = requests_to("/Velorin/meeting/join").size();
    const size_t registered = registers();
    const int failures = VLTest::log_text().count("reconnection failed");
    const int tries = VLTest::log_text().count("trying to reconnect");
    standIn.setRegisterReply(std::nullopt);
    standIn.drop();
    ASSERT_TRUE(VLTest::wait_until([&] { return registers() == registered + 1; }, 20000));
    // Answers the retries from here on, however late the test sees the failure: the schedule's
    // first retry comes a second after it.
    standIn.setRegisterReply(3);
    standIn.close(4000, "refused");
    ASSERT_TRUE(VLTest::wait_until(
        [&] { return VLTest::log_text().count("reconnection failed") > failures; }, 20000));
    ASSERT_TRUE(VLTest::wait_until([&] { return reconnected.count() == 1; }, 20000))
        << VLTest::log_text().right(6000).toStdString();
    // Only the schedule tries again, a second later.
    EXPECT_EQ(VLTest::log_text().count("trying to reconnect"), tries + 2);
    const auto rejoined = requests_to("/Velorin/meeting/join");
    ASSERT_EQ(rejoined.size(), joins + 1);
    EXPECT_TRUE(requests_to("/Velorin/chat/joinChatRoom").back().body.contains("chatRoomId=12"));
}

// Logging out ends the retries: no login follows.
TEST_F(ReconnectTest, ConcurrencyALogoutEndsTheRetries) {
    StandIn& standIn = AppWorld::get().stand_in();
    const int failures = VLTest::log_text().count("reconnection failed");
    standIn.setRegisterReply(0);
    standIn.drop();
    ASSERT_TRUE(VLTest::wait_until(
        [&] { return VLTest::log_text().count("reconnection failed") > failures; }, 20000));
    mediaboardsvc::instance()->close();
    mediaboardsvc::instance()->logout();
    // A retry under way when the logout came sends its register in its time, which a busy
    // machine stretches: the count is taken once it has stayed the same for a second.
    size_t registered = registers();
    QElapsedTimer unchanged, waited;
    unchanged.start();
    waited.start();
    while (unchanged.elapsed() < 1000 && waited.elapsed() < 20000) {
        VLTest::wait_until([] { return false; }, 100);
        if (registers() == registered) continue;
        registered = registers();
        unchanged.restart();
    }
    // Past the next two retries' times.
    VLTest::wait_until([] { return false; }, 3500);
    EXPECT_EQ(registers(), registered);
}

// A logout while the reconnect waits for its register reply ends the wait at once, well within
// the login's limit of 30 s: the program neither keeps its connection that long nor is logged in
// behind the user's back by a reply that comes later.
TEST_F(ReconnectTest, ALogoutDuringTheReloginEndsItAtOnce) {
    StandIn& standIn = AppWorld::get().stand_in();
    const size_t registered = registers();
    standIn.setRegisterReply(std::nullopt);
    standIn.drop();
    ASSERT_TRUE(VLTest::wait_until([&] { return registers() == registered + 1; }, 20000));
    auto* board = mediaboardsvc::instance();
    board->close();
    board->logout();

    EXPECT_TRUE(VLTest::wait_until(
        [] { return VLTest::log_text().contains("reconnection abandoned: logged out"); }));
    EXPECT_TRUE(VLTest::wait_until([&] {
        return standIn.command({{"cmd", "peers"}})["sessions"].empty();
    }));
    standIn.setRegisterReply(3);
    EXPECT_EQ(board->login("u1", "S"), 0);
}

TEST_F(ReconnectTest, ASessionErrorAfterLogoutDoesNothing) {
    mediaboardsvc::instance()->close();
    mediaboardsvc::instance()->logout();
    QSignalSpy aborted(mediaboardsvc::instance(), &mediaboardsvc::on_session_aborted);
    mediaboardsvc::instance()->handle_session_aborted();
    EXPECT_EQ(aborted.count(), 0);
}

}  // namespace
