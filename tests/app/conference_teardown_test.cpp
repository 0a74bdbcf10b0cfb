#include "app/board_fixture.h"
#include "app/conference_fixture.h"
#include "conference/media/media_event_handler.h"
#include "conference/media_conference_controller.h"
#include "support/stand_in.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using VLTest::Conference;

constexpr const char* kKeyPath = "/MeetingServer/user/createChannelKey";

// Whoever goes before the conference (the board service at the quit) leaves it, then waits for
// the replies of its join: a channel key still on its way starts no engine join, and once the
// wait returned true no reply can arrive any more.
TEST_F(Conference, AfterALeaveTheReplyStillOnItsWayIsWaitedForAndStartsNothing) {
    // Far longer than the first wait below gives it.
    stand_in().overrideHttp(kKeyPath, std::nullopt, 1500);
    struct Restore {
        ~Restore() { stand_in().overrideHttp(kKeyPath, std::nullopt); }
    } restore;
    ASSERT_EQ(m_controller->join_channel("chan"), 0);
    ASSERT_TRUE(called("login "));
    signalling().onLoginSuccess(7, 0);
    ASSERT_TRUE(VLTest::wait_until([] { return !VLTest::requests_to(kKeyPath).empty(); }, 10000));
    m_controller->leave_channel();
    mark("left");

    EXPECT_FALSE(m_controller->wait_for_replies(100ms)) << "the key is still on its way";
    // Generous: only a reply that never comes fails it.
    EXPECT_TRUE(m_controller->wait_for_replies(60s));
    for (const std::string& call : since("left"))
        EXPECT_EQ(call.rfind("joinChannel", 0), std::string::npos) << call;
}

// The microphone listener is replaced at the quit by whoever it reports to: a call under way on an
// engine thread ends before the replacement returns, so that its receiver may go then.
TEST_F(Conference, ReplacingTheMicrophoneListenerWaitsForItsCallUnderWay) {
    std::mutex lock;
    std::condition_variable changed;
    bool inCall = false;
    bool released = false;
    std::vector<std::string> order;
    const auto note = [&](const char* what) {
        std::lock_guard<std::mutex> hold(lock);
        order.push_back(what);
        changed.notify_all();
    };
    m_controller->set_microphone_listener([&](bool) {
        std::unique_lock<std::mutex> hold(lock);
        inCall = true;
        changed.notify_all();
        // Held until the replacement has had its chance to return early.
        changed.wait(hold, [&] { return released; });
        order.push_back("call ended");
    });
    using namespace velorin::conference::media;
    std::thread engine([&] { m_controller->onLocalAudioStateChanged(audio_recording, audio_ok); });
    {
        std::unique_lock<std::mutex> hold(lock);
        EXPECT_TRUE(changed.wait_for(hold, 60s, [&] { return inCall; }));
    }
    std::thread replacing([&] {
        m_controller->set_microphone_listener({});
        note("replaced");
    });
    {
        // A replacement that does not wait returns well within this.
        std::unique_lock<std::mutex> hold(lock);
        changed.wait_for(hold, 500ms, [&] { return !order.empty(); });
        released = true;
        changed.notify_all();
    }
    engine.join();
    replacing.join();
    EXPECT_EQ(order, (std::vector<std::string>{"call ended", "replaced"}));
}

}  // namespace
