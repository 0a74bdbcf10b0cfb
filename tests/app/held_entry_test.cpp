#include "app/board_fixture.h"
#include "app/host_link_fixture.h"

#include "widget/rootwidget.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>

using mardusk::velorin::widget::rootwidget;
using VLTest::AppWorld;
using VLTest::event_frame;
using VLTest::requests_to;

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// How long the board's server holds its answer to the join: twice the longest the first answer
// may take, which waits for the board window to be built and shown on the GUI thread (a second
// or two on a loaded machine).
constexpr milliseconds kHeldJoin{8000};

// A board entered over the host link while its server holds the join back.
class HeldEntryTest : public VLTest::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        ASSERT_TRUE(VLTest::host_link_listening());
        m_client = std::make_unique<VLTest::HostLinkClient>(AppWorld::get().host_link_port());
        ASSERT_TRUE(m_client->connected());
        AppWorld::get().stand_in().overrideHttp("/Velorin/meeting/join", std::nullopt,
                                                static_cast<int>(kHeldJoin.count()));
    }
    void TearDown() override {
        AppWorld::get().stand_in().overrideHttp("/Velorin/meeting/join", std::nullopt);
        rootwidget::instance()->close_window(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BoardTest::TearDown();
        m_client->disconnect();
    }
    void send(const QString& method, const QJsonObject& params = {}) {
        m_client->send({{"method", method}, {"params", params}});
    }

    std::unique_ptr<VLTest::HostLinkClient> m_client;
};

// The front-end's calls are answered at once while the join waits for its server; the entry
// ends as the server answers.
TEST_F(HeldEntryTest, TheHostLinkAnswersWhileTheBoardsServerHoldsTheJoin) {
    const QString entered = event_frame("on_enter_mediaboard_succeeded", "T");
    const auto start = steady_clock::now();
    send("enter_mediaboard", board_params());
    // The first answer comes after the window opened, on this thread.
    std::optional<milliseconds> first;
    milliseconds longest{0};
    bool done = false;
    while (!done) {
        ASSERT_LT(steady_clock::now() - start, kHeldJoin + std::chrono::seconds(30));
        const auto asked = steady_clock::now();
        send("load_session_data");
        for (QString frame = m_client->next_frame();; frame = m_client->next_frame()) {
            ASSERT_FALSE(frame.isEmpty()) << "no answer to the probe";
            if (frame == entered) done = true;
            if (frame.contains("on_session_data_loaded")) break;
        }
        const auto waited = std::chrono::duration_cast<milliseconds>(steady_clock::now() - asked);
        if (first)
            longest = std::max(longest, waited);
        else
            first = waited;
        VLTest::wait_until([] { return false; }, 20);
    }
    ASSERT_TRUE(first);
    std::cout << "host link during the held entry: first answer " << first->count()
              << " ms, longest wait after it " << longest.count() << " ms\n";
    // Later ones within a quarter of a second, with room for the sanitizers on a loaded machine.
    EXPECT_LT(*first, kHeldJoin / 2);
    EXPECT_LT(longest.count(), 1000);
    EXPECT_GE(steady_clock::now() - start, kHeldJoin);
    EXPECT_NE(rootwidget::instance()->window(), nullptr);
}

// A leave while the join is held: the entry tells the front-end nothing more, and the topic
// joined late is left again, before the next entry joins.
TEST_F(HeldEntryTest, ABoardLeftWhileItsJoinIsHeldIsLeftAgainWhenTheJoinEnds) {
    const size_t leaves = requests_to("/Velorin/meeting/leave").size();
    const size_t joins = requests_to("/Velorin/meeting/join").size();
    send("enter_mediaboard", board_params());
    ASSERT_TRUE(VLTest::wait_until(
        [&] { return requests_to("/Velorin/meeting/join").size() > joins; }, 20000));
    rootwidget::instance()->window()->close();
    EXPECT_EQ(m_client->next_frame(), event_frame("on_leave_mediaboard", "T"));
    // The close's own leave, then the late join's.
    EXPECT_TRUE(VLTest::wait_until(
        [&] { return requests_to("/Velorin/meeting/leave").size() == leaves + 2; }, 30000));
    EXPECT_TRUE(m_client->silent_for(300));

    AppWorld::get().stand_in().overrideHttp("/Velorin/meeting/join", std::nullopt);
    send("enter_mediaboard", board_params());
    EXPECT_EQ(m_client->next_frame(), event_frame("on_enter_mediaboard_succeeded", "T"));
    EXPECT_EQ(requests_to("/Velorin/meeting/leave").size(), leaves + 2);
}

}  // namespace
