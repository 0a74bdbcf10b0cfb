// The meeting window and the conference: the microphone button, a video source that does not
// open, and the conference's reports that arrive on its threads while the window closes.
#include "app/board_tools_fixture.h"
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

static void init_meeting_window_art() {
    Q_INIT_RESOURCE(meeting_window);
}

namespace {

// The local user's meeting window in a room of four, joined.
class MeetWindowConference : public VLTest::BoardToolRoomTest {
protected:
    void SetUp() override {
        init_meeting_window_art();
        BoardToolRoomTest::SetUp();
        ASSERT_TRUE(enter(room_params()));
        m_window = std::make_unique<MeetWindow>(new QWidget, nullptr, &m_board);
        m_window->set_conference(&m_conference);
        m_window->show();
        emit mediaboardsvc::instance()->on_join_room();
        QTest::qWait(50);
    }
    void TearDown() override {
        m_window.reset();
        VLTest::run_deferred_deletes();
        BoardToolRoomTest::TearDown();
    }
    CommandWidget* left_button(ButtonType type) const {
        return m_window->left_board()->command_bar()->find_button(type);
    }

    std::shared_ptr<VLTest::recording_media_stack> m_media =
        std::make_shared<VLTest::recording_media_stack>();
    velorin::conference::conference_service m_conference{m_media,
                                                         "0123456789abcdef0123456789abcdef"};
    std::unique_ptr<MeetWindow> m_window;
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
    m_window->on_video_source_changed(screen, false);
    EXPECT_FALSE(m_conference.has_video_source());
    EXPECT_FALSE(left_button(ButtonType::video)->isChecked());
    EXPECT_EQ(VLTest::take_shown_tips(m_window.get()),
              QStringList{QString::fromUtf8("无法打开所选的视频源")});
}

// The registry calls the window's listener on the conference's threads through a copy of it, so
// a report may be on its way through the window while the board closes. The window waits for
// it: nothing of the window is used once it is gone.
using MeetWindowConcurrency = MeetWindowConference;

TEST_F(MeetWindowConcurrency, ClosingTheBoardWaitsForAReportOnItsWay) {
    std::atomic<bool> passing{false}, gone{false}, sawGone{false};
    MeetWindow* window = m_window.get();
    // Runs on the reporting thread, inside the window's signal: it gives the board a moment to
    // close, then looks at the window.
    QObject::connect(window, &MeetWindow::send_head_status_changed, [&] {
        passing = true;
        for (int i = 0; i < 30 && !gone; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sawGone = gone.load();
        EXPECT_FALSE(window->in_mini_mode());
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
    m_window.reset();
    gone = true;
    done = true;
    reporter.join();
    EXPECT_FALSE(sawGone) << "a report went on through the window after it was gone";
}

}  // namespace
