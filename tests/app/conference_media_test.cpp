// The conference controller on the program's own media stack (GStreamer, the signalling client,
// the stand-in's relay), around the happy path: outages, leaves and rejoins, missing devices,
// and what join and leave cycles leave behind.
#include "app/conference_fixture.h"
#include "app/remote_media_peer.h"
#include "conference/conference_renderer.h"
#include "conference/gst/gst_media_stack.h"
#include "conference/live_source.h"
#include "conference/media_conference_controller.h"
#include "core/hub/channel_board.h"
#include "core/hub/video_hub.h"
#include "io/velorin_service.h"
#include "render/media/video_source.h"
#include "support/process_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <thread>

namespace {

using velorin::conference::live_source;
using velorin::conference::media_conference_controller;
using velorin::conference::gst::gst_media_settings;
using velorin::conference::gst::gst_media_stack;
using VLTest::kBlue;
using VLTest::kRed;
using VLTest::wait_until;

constexpr int kInChannel = 5;

class ConferenceMedia : public VLTest::Conference {
protected:
    // The program's stack as an installation with test sources configures it, its signalling
    // link timing out after a second.
    std::shared_ptr<media_conference_controller> program_controller(bool testSources = true) {
        gst_media_settings settings;
        if (testSources) settings.test_sources = {kRed, true};
        settings.link_timeout = std::chrono::seconds(1);
        return make_controller(std::make_shared<gst_media_stack>(settings));
    }

    static uint32_t uid_of(const std::string& account) {
        return stand_in().command({{"cmd", "signallingUids"}})["uids"].value(account, 0u);
    }
    // Whether the relay gets the member's audio (or video) now: more within the time, which a
    // sender takes a fraction of a second for, a busy machine longer. That none comes is
    // asserted over half a second.
    static bool sending(uint32_t uid, bool video, int withinMs = 10000) {
        const auto sent = [uid, video] {
            const auto count = stand_in().relayCount(uid);
            return video ? count.video : count.audio;
        };
        const auto before = sent();
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(withinMs);
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (sent() > before) return true;
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }
    static bool joined(const media_conference_controller& controller) {
        return wait_until([&] { return controller.join_state() == kInChannel; }, 20000);
    }
    // A camera that does not open: the test picture stands in for it where configured.
    static live_source missing_camera() {
        live_source camera;
        camera.type = live_source::kCamera;
        camera.device_id = "/dev/velorin-no-camera";
        camera.width = 320;
        camera.height = 240;
        return camera;
    }
    // A source registered for the view from now on: it holds a picture once one arrived.
    std::shared_ptr<VLRender::Media::VideoSource> watch(const std::string& view) {
        auto source = std::make_shared<VLRender::Media::VideoSource>();
        VLIO::VelorinService::instance().getChannelBoard()->getVideoHub()->registerVideo(view,
                                                                                         source);
        m_watched.emplace_back(view, source);
        return source;
    }
    void TearDown() override {
        const auto hub = VLIO::VelorinService::instance().getChannelBoard()->getVideoHub();
        for (const auto& [view, source] : m_watched) hub->removeVideo(view, source.get());
        Conference::TearDown();
    }

private:
    std::vector<std::pair<std::string, std::shared_ptr<VLRender::Media::VideoSource>>> m_watched;
};

// The service stops answering long enough for the signalling link to count as lost: the
// controller reports the loss, keeps trying, and is back in the channel with its camera once the
// service answers again; the other participant sees it leave and come back, and the pictures
// flow both ways again within seconds.
// The program's backend reports its readiness once GStreamer's first initialisation ended, and
// at once on the caller's thread afterwards.
TEST_F(ConferenceMedia, TheProgramsBackendTellsWhenItIsReady) {
    gst_media_stack stack;
    auto reported = std::make_shared<std::atomic<bool>>(false);
    stack.whenReady([reported] { *reported = true; });
    ASSERT_TRUE(wait_until([&] { return reported->load(); }, 30000));
    bool atOnce = false;
    stack.whenReady([&atOnce] { atOnce = true; });
    EXPECT_TRUE(atOnce);
}

TEST_F(ConferenceMedia, AConferenceLostToAnOutageRejoinsAndItsMediaFlowAgain) {
    VLTest::remote_media_peer other("session-other", "room-outage", kBlue);
    ASSERT_TRUE(other.ready());
    const auto controller = program_controller();
    ASSERT_EQ(controller->join_channel("room-outage"), 0);
    ASSERT_TRUE(joined(*controller));
    controller->open_video_source(missing_camera());
    ASSERT_EQ(controller->get_video_source().type, live_source::kCamera);
    const uint32_t self = uid_of(VLTest::kConferenceAccount);
    ASSERT_NE(self, 0u);
    ASSERT_TRUE(wait_until([&] { return other.pictures_of(self) > 0; }));
    const auto theirs = watch("session-other");
    ASSERT_TRUE(wait_until([&] { return theirs->getFrame() != nullptr; }));

    stand_in().freeze(true);
    const bool lost = wait_until([&] { return logged("onConnectionLost"); });
    stand_in().freeze(false);
    ASSERT_TRUE(lost);
    const auto back = std::chrono::steady_clock::now();

    EXPECT_TRUE(wait_until([&] { return logged("rejoined channel room-outage"); }, 20000));
    EXPECT_TRUE(joined(*controller));
    EXPECT_EQ(controller->get_video_source().type, live_source::kCamera);
    EXPECT_TRUE(stand_in().relayCount(self).present);
    EXPECT_TRUE(sending(self, false));
    EXPECT_TRUE(sending(self, true));
    const int shownBefore = other.pictures_of(self);
    EXPECT_TRUE(wait_until([&] { return other.pictures_of(self) > shownBefore + 5; }));
    const auto ours = watch("session-other");
    EXPECT_TRUE(wait_until([&] { return ours->getFrame() != nullptr; }));
    std::cout << "pictures both ways "
              << std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - back)
                     .count()
              << " ms after the service came back\n";
    // The other side saw the participant go and come back.
    const auto events = other.events();
    const std::string joinedEvent = "joined " + std::to_string(self);
    const auto offline = std::find(events.begin(), events.end(), "offline " + std::to_string(self));
    EXPECT_NE(offline, events.end());
    EXPECT_NE(std::find(offline, events.end(), joinedEvent), events.end());
}

// A leave stops the camera with everything else; a join afterwards starts clean: back in the
// channel with sound, without video, and the source says so.
TEST_F(ConferenceMedia, ALeaveStopsTheCameraAndTheNextJoinStartsWithoutVideo) {
    const auto controller = program_controller();
    ASSERT_EQ(controller->join_channel("room-leave"), 0);
    ASSERT_TRUE(joined(*controller));
    controller->open_video_source(missing_camera());
    const uint32_t self = uid_of(VLTest::kConferenceAccount);
    ASSERT_TRUE(wait_until([&] { return stand_in().relayCount(self).video > 0; }));
    const auto shown = watch(VLTest::kConferenceAccount);
    ASSERT_TRUE(wait_until([&] { return shown->getFrame() != nullptr; }));

    controller->leave_channel();
    EXPECT_EQ(controller->get_video_source().type, live_source::kNone);
    // No local picture reaches the board any more.
    const auto preview = watch(VLTest::kConferenceAccount);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(preview->getFrame(), nullptr);

    ASSERT_EQ(controller->join_channel("room-leave"), 0);
    ASSERT_TRUE(joined(*controller));
    EXPECT_EQ(controller->get_video_source().type, live_source::kNone);
    EXPECT_TRUE(sending(self, false));
    EXPECT_FALSE(sending(self, true, 500));
}

// An installation without test sources on a machine without microphone and camera: nothing is
// sent in their place, the missing microphone is reported and the camera does not count as open.
TEST_F(ConferenceMedia, WithoutDevicesNothingIsSentInTheirPlace) {
    const auto controller = program_controller(false);
    ASSERT_EQ(controller->join_channel("room-silent"), 0);
    ASSERT_TRUE(joined(*controller));
    EXPECT_TRUE(wait_until([&] { return !controller->has_microphone(); }));
    controller->open_video_source(missing_camera());
    EXPECT_EQ(controller->get_video_source().type, live_source::kNone);
    const uint32_t self = uid_of(VLTest::kConferenceAccount);
    EXPECT_TRUE(stand_in().relayCount(self).present);
    EXPECT_FALSE(sending(self, false, 500)) << "a test tone in place of a microphone";
    EXPECT_FALSE(sending(self, true, 500)) << "a test picture in place of a camera";
}

// Joins and leaves with the camera on end with the descriptors and threads they began with.
TEST_F(ConferenceMedia, JoinAndLeaveCyclesEndWithTheDescriptorsAndThreadsTheyBeganWith) {
    const auto controller = program_controller();
    const auto cycle = [&] {
        if (controller->join_channel("room-cycles") != 0 || !joined(*controller)) return false;
        controller->open_video_source(missing_camera());
        controller->leave_channel();
        return true;
    };
    // The first join makes what lives as long as the process: GStreamer, the mission pool.
    ASSERT_TRUE(cycle());
    // A leak grows with the cycles; a loaded run now and then opens a few process-long
    // descriptors or threads only on a later cycle, which is none.
    constexpr int kOneOffs = 8;
    const auto settled = [&](int fds, int threads) {
        return wait_until(
            [&] {
                return VLTest::entriesOf("/proc/self/fd") <= fds + kOneOffs &&
                       VLTest::entriesOf("/proc/self/task") <= threads + kOneOffs;
            },
            20000);
    };
    const int fds = VLTest::entriesOf("/proc/self/fd"),
              threads = VLTest::entriesOf("/proc/self/task");
    const std::string heldBefore = VLTest::heldResources();
    constexpr int kCycles = 100;
    for (int i = 0; i < kCycles; ++i) ASSERT_TRUE(cycle()) << "cycle " << i;
    EXPECT_TRUE(settled(fds, threads))
        << "descriptors " << fds << " to " << VLTest::entriesOf("/proc/self/fd") << ", threads "
        << threads << " to " << VLTest::entriesOf("/proc/self/task") << "\nbefore:\n"
        << heldBefore << "after:\n"
        << VLTest::heldResources();
}

}  // namespace
