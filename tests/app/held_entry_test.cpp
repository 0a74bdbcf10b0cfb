#include "app/board_fixture.h"
#include "app/host_link_fixture.h"

#include "app/raw_host_link_client.h"
#include "service/ipc_service.h"
#include "widget/rootwidget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QJsonDocument>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using mardusk::velorin::service::ipc_service;
using mardusk::velorin::widget::rootwidget;
using VLTest::AppWorld;
using VLTest::event_frame;
using VLTest::requests_to;

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// How long the board's server holds its answer to the join.
constexpr milliseconds kHeldJoin{8000};

std::string frame_text(const QString& method, const QJsonObject& params = {}) {
    return QJsonDocument(QJsonObject{{"method", method}, {"params", params}})
        .toJson(QJsonDocument::Compact)
        .toStdString();
}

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

// The front-end's calls are answered while the board window is made and shown and the join waits
// for its server; the entry ends as the server answers. The front-end is a program of its own:
// its calls come from a thread of their own and are timed there, while this thread runs the
// program's event loop. Their speed is a benchmark's figure; here some call must have been both
// asked and answered while the join was held, which a GUI thread waiting for the join never does.
TEST_F(HeldEntryTest, TheHostLinkAnswersWhileTheBoardsServerHoldsTheJoin) {
    m_client->disconnect();
    ASSERT_TRUE(VLTest::wait_until([] { return !ipc_service::instance()->has_client(); }));
    const std::string entered = event_frame("on_enter_mediaboard_succeeded", "T").toStdString();
    const std::string enter = frame_text("enter_mediaboard", board_params());
    const std::string probe = frame_text("load_session_data");
    const auto start = steady_clock::now();
    const auto deadline = start + kHeldJoin + std::chrono::seconds(30);
    struct Call {
        steady_clock::time_point asked;
        steady_clock::time_point answered;
    };
    std::vector<Call> calls;
    steady_clock::time_point ended_at;
    bool upgraded = false;
    bool unanswered = false;
    bool ended = false;
    std::atomic<bool> done{false};
    std::thread front_end([&] {
        VLTest::RawHostLinkClient link(AppWorld::get().host_link_port());
        upgraded = link.upgraded() && link.send_text(enter);
        while (upgraded && !ended && !unanswered && steady_clock::now() < deadline) {
            const auto asked = steady_clock::now();
            link.send_text(probe);
            for (std::string frame = link.next_frame(30000);; frame = link.next_frame(30000)) {
                if (frame.empty()) {
                    unanswered = true;
                    break;
                }
                if (frame == entered) {
                    ended = true;
                    ended_at = steady_clock::now();
                }
                if (frame.find("on_session_data_loaded") != std::string::npos) break;
            }
            if (!ended) calls.push_back({asked, steady_clock::now()});
            std::this_thread::sleep_for(milliseconds(20));
        }
        done = true;
    });
    VLTest::wait_until([&] { return done.load(); }, 120000);
    front_end.join();
    EXPECT_TRUE(VLTest::wait_until([] { return !ipc_service::instance()->has_client(); }));
    ASSERT_TRUE(upgraded);
    EXPECT_FALSE(unanswered);
    ASSERT_TRUE(ended);
    // The join was held for kHeldJoin until just before its end was told: a call asked and
    // answered in that span, a second in from either end, was answered while the join was held.
    const auto held_from = ended_at - kHeldJoin + std::chrono::seconds(1);
    const auto held_until = ended_at - std::chrono::seconds(1);
    const auto in_hold = std::count_if(calls.begin(), calls.end(), [&](const Call& call) {
        return call.asked >= held_from && call.answered <= held_until;
    });
    EXPECT_GT(in_hold, 0) << calls.size() << " calls answered before the entry ended";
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
