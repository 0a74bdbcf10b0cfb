// The meeting window and the conference: the microphone button, a video source that does not
// open, and the conference's reports that arrive on its threads while the window closes.
#include "app/conference_fixture.h"
#include "app/meet_window_fixture.h"
#include "app/recording_media_stack.h"

#include "conference/conference_service.h"
#include "conference/live_source.h"
#include "core/hub/participant_registry.h"
#include "service/mediaboardsvc.h"
#include "widget/commandbar.h"
#include "widget/commandwidget.h"
#include "widget/meetleftboard.h"
#include "widget/meetwindow.h"

#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using mardusk::velorin::service::mediaboardsvc;
using namespace mardusk::velorin::widget;

namespace {

// The local user's meeting window, joined, with a conference over a recording media stack.
class MeetWindowConference : public VLTest::MeetWindowTest {
protected:
    void SetUp() override {
        MeetWindowTest::SetUp();
        open(8, false);
        window->set_conference(&m_conference);
        join();
    }

    std::shared_ptr<VLTest::recording_media_stack> m_media =
        std::make_shared<VLTest::recording_media_stack>();
    velorin::conference::conference_service m_conference{m_media, VLTest::kConferenceAppId};
};

// The conference finds no microphone at a join, on its own thread: the button shows the
// microphone crossed out, with a tip saying why, until one is found again.
TEST_F(MeetWindowConference, TheMicrophoneButtonShowsAMissingMicrophone) {
    CommandWidget* mic = left_button(ButtonType::mic);
    ASSERT_NE(mic, nullptr);
    EXPECT_TRUE(mic->isEnabled());
    const QString tip = mic->toolTip();
    for (const bool available : {false, true}) {
        std::thread([available] {
            emit mediaboardsvc::instance()->microphone_changed(available);
        }).join();
        EXPECT_TRUE(VLTest::wait_until([&] { return mic->isEnabled() == available; }, 3000));
        EXPECT_EQ(mic->toolTip(),
                  available ? tip : QString::fromUtf8("未检测到麦克风，其他人听不到你的声音"));
    }
}

// The screen chosen cannot be shared: the button stays off and the user is told.
TEST_F(MeetWindowConference, AVideoSourceThatDoesNotOpenLeavesTheButtonOffAndSaysSo) {
    m_conference.join_channel("chan");
    m_media->screen_capture_result = -1;
    velorin::conference::live_source screen;
    screen.type = velorin::conference::live_source::kScreen;
    window->on_video_source_changed(screen, false);
    EXPECT_FALSE(m_conference.has_video_source());
    EXPECT_FALSE(left_button(ButtonType::video)->isChecked());
    EXPECT_EQ(VLTest::take_shown_tips(window.get()),
              QStringList{QString::fromUtf8("无法打开所选的视频源")});
}

// The registry calls the window's listener on the conference's threads through a copy of it, so
// a report may be on its way through the window while the board closes. The window waits for
// it: nothing of the window is used once it is gone.
using MeetWindowConcurrency = MeetWindowConference;

TEST_F(MeetWindowConcurrency, ClosingTheBoardWaitsForAReportOnItsWay) {
    std::atomic<bool> passing{false}, gone{false}, sawGone{false};
    MeetWindow* meeting = window.get();
    // Runs on the reporting thread, inside the window's signal: it gives the board a moment to
    // close, then looks at the window.
    QObject::connect(meeting, &MeetWindow::send_head_status_changed, [&] {
        passing = true;
        for (int i = 0; i < 30 && !gone; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sawGone = gone.load();
        EXPECT_FALSE(meeting->in_mini_mode());
    });
    std::atomic<bool> done{false};
    std::thread reporter([&] {
        auto& registry = VLCore::ParticipantRegistry::instance();
        for (int i = 0; !done; ++i)
            registry.updateParticipantState(
                "u2", i % 2 ? VLCore::ParticipantEvent::MicOn : VLCore::ParticipantEvent::MicOff,
                "s");
    });
    ASSERT_TRUE(VLTest::wait_until([&] { return passing.load(); }, 5000));
    window.reset();
    gone = true;
    done = true;
    reporter.join();
    EXPECT_FALSE(sawGone) << "a report went on through the window after it was gone";
}

}  // namespace
