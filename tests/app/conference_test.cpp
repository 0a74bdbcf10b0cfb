#include "app/app_fixture.h"
#include "app/board_fixture.h"
#include "app/conference_fixture.h"
#include "app/recording_media_stack.h"
#include "conference/conference_renderer.h"
#include "conference/conference_service.h"
#include "conference/media/default_media_stack.h"
#include "conference/media/external_video_renderer.h"
#include "conference/media/media_event_handler.h"
#include "conference/media_conference_controller.h"
#include "core/datamodel/base_widget.h"
#include "core/datamodel/page.h"
#include "core/hub/channel_board.h"
#include "core/hub/participant_registry.h"
#include "core/hub/video_hub.h"
#include "core/log/log_service.h"
#include "io/velorin_service.h"
#include "io/velorin_video_interface.h"
#include "render/media/frame_data.h"
#include "render/media/gl_yuv_frame.h"
#include "render/media/video_source.h"
#include "service/mediaboardsvc.h"
#include "support/board_json.h"
#include "support/qt_message_recorder.h"
#include "widget/native_layer.h"

#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

using velorin::conference::conference_renderer;
using velorin::conference::conference_service;
using velorin::conference::live_source;
using velorin::conference::media_conference_controller;
using velorin::conference::VideoConferenceController;
using VLTest::Conference;
using VLTest::recording_media_stack;
using VLTest::requests_to;
using VLTest::wait_until;
using Lines = std::vector<std::string>;

constexpr const char* kAppId = VLTest::kConferenceAppId;
constexpr const char* kAccount = VLTest::kConferenceAccount;
constexpr const char* kTokenPath = "/MeetingServer/user/getAgoraToken";
constexpr const char* kKeyPath = "/MeetingServer/user/createChannelKey";

const std::string kEngineSetup[] = {
    R"(setParameters {"rtc.dual_stream_mode":false,"che.video.enableLowBitRateStream":0})",
    "setInt rtc.video.set_remote_default_video_stream_type 0",
};
const std::string kCaptureOn =
    R"(setParameters {"rtc.video.capture":true,"che.video.local.capture":true,)"
    R"("che.video.local.render":true,"che.video.local.send":true})";
const std::string kCaptureOff =
    R"(setParameters {"rtc.video.capture":false,"che.video.local.capture":false,)"
    R"("che.video.local.render":false,"che.video.local.send":false})";

// The engine's join after the channel key, for key K, channel C and uid U.
Lines engine_join(const std::string& key, const std::string& channel, unsigned uid) {
    return {
        R"(setObject che.audio.volume_indication {"interval":200,"smooth":3})",
        "setInt rtc.video.set_remote_default_video_stream_type 0",
        R"(setParameters {"rtc.video.prefer_frame_rate":false,"che.video.prefer_frame_rate":false})",
        "enableVideo",
        kCaptureOff,
        "setBool rtc.video.mute_peers false",
        "setChannelProfile 1",
        "setClientRole 1",
        "joinChannel " + key + " " + channel + " null " + std::to_string(uid),
    };
}

std::string request_line(const std::string& pathAndQuery) {
    return "GET " + pathAndQuery + " HTTP/1.1";
}

TEST_F(Conference, FirstJoinAsksTokenLogsInAsksKeyAndJoinsTheEngineInThatOrder) {
    const std::string account = kAccount;
    stand_in().overrideHttp(kTokenPath, std::nullopt, 400);
    ASSERT_EQ(m_controller->join_channel("chan"), 0);
    EXPECT_EQ(m_controller->join_state(), 1);
    Lines setUp = {"createEngine",         "initialize " + std::string(kAppId),
                   "createSignalling",     "callbackSet",
                   "registerEventHandler", "registerVideoRenderFactory"};
    setUp.insert(setUp.end(), std::begin(kEngineSetup), std::end(kEngineSetup));
    EXPECT_EQ(m_stack->log.lines(), setUp);

    ASSERT_TRUE(called("login "));
    EXPECT_EQ(m_controller->join_state(), 2);
    EXPECT_EQ(since("registerVideoRenderFactory").back(),
              "login " + std::string(kAppId) + " " + account + " token-" + account + " 0 null");
    ASSERT_EQ(requests_to(kTokenPath).size(), 1u);
    EXPECT_EQ(requests_to(kTokenPath)[0].request_line,
              QString::fromStdString(request_line(kTokenPath + ("?sessionId=" + account))));
    EXPECT_TRUE(requests_to(kKeyPath).empty()) << "the key needs the signalling uid";

    mark("login succeeded");
    signalling().onLoginSuccess(7, 3);
    // 3 while the key is asked for; the stand-in may answer it before this looks.
    EXPECT_GE(m_controller->join_state(), 3);
    ASSERT_TRUE(called("joinChannel "));
    EXPECT_EQ(m_controller->join_state(), 4);
    Lines expected = {"channelJoin chan"};
    for (const auto& line : engine_join("key-chan-7", "chan", 7)) expected.push_back(line);
    EXPECT_EQ(since("login succeeded"), expected);
    ASSERT_EQ(requests_to(kKeyPath).size(), 1u);
    EXPECT_EQ(requests_to(kKeyPath)[0].request_line,
              QString::fromStdString(
                  request_line(kKeyPath + ("?channelName=chan&uid=7&sessionId=" + account))));
    engine_events().onJoinChannelSuccess("chan", 7, 0);
    EXPECT_EQ(m_controller->join_state(), 5);

    // The token and the key reach the log only masked; the application id not at all.
    EXPECT_TRUE(logged("token:"));
    EXPECT_TRUE(logged("channel key:"));
    EXPECT_FALSE(logged("token-" + account));
    EXPECT_FALSE(logged("key-chan-7"));
    EXPECT_FALSE(logged(kAppId));

    mark("leave");
    EXPECT_EQ(m_controller->leave_channel(), 0);
    EXPECT_EQ(since("leave"), (Lines{"leaveChannel", "channelLeave chan", "logout"}));
    EXPECT_EQ(m_controller->join_state(), 0);

    // The token is kept: the next join logs in at once.
    mark("rejoin");
    ASSERT_EQ(m_controller->join_channel("chan"), 0);
    EXPECT_EQ(m_controller->join_state(), 2);
    EXPECT_EQ(since("rejoin"), (Lines{"login " + std::string(kAppId) + " " + account + " token-" +
                                      account + " 0 null"}));
    mark("second login");
    signalling().onLoginSuccess(8, 3);
    // 3 while the key is asked for, as on the first join.
    EXPECT_GE(m_controller->join_state(), 3);
    ASSERT_TRUE(wait_until([&] { return since("second login").size() == 10; }));
    EXPECT_EQ(m_controller->join_state(), 4);
    engine_events().onJoinChannelSuccess("chan", 8, 0);
    EXPECT_EQ(m_controller->join_state(), 5);
    EXPECT_EQ(requests_to(kTokenPath).size(), 1u);
    EXPECT_EQ(requests_to(kKeyPath).size(), 2u);
}

TEST_F(Conference, QueryValuesArePercentEncodedAndTheUidGoesOutSigned) {
    join_to_engine("a b/\xc3\xa7&x", 0xffffffffu);
    ASSERT_EQ(requests_to(kKeyPath).size(), 1u);
    EXPECT_EQ(requests_to(kKeyPath)[0].request_line,
              QString::fromStdString(
                  request_line(kKeyPath + ("?channelName=a+b%2f%c3%a7%26x&uid=-1&sessionId=" +
                                           std::string(kAccount)))));
    EXPECT_TRUE(m_stack->log.contains("joinChannel key-a b/\xc3\xa7&x--1 a b/\xc3\xa7&x null " +
                                      std::to_string(0xffffffffu)));
}

TEST_F(Conference, RefusedTokenIsNoTokenAndTheNextJoinAsksAgain) {
    stand_in().overrideHttp(kTokenPath, R"({"state":false,"message":"refused"})");
    ASSERT_EQ(m_controller->join_channel("chan"), 0);
    ASSERT_TRUE(wait_until([&] { return logged("no signalling token given"); }));
    EXPECT_EQ(m_controller->join_state(), 1);
    EXPECT_FALSE(
        m_stack->log.contains("login " + std::string(kAppId) + " " + kAccount + " refused 0 null"));

    // The server's own reply again, late enough to see the join wait for it.
    stand_in().overrideHttp(kTokenPath, std::nullopt, 300);
    ASSERT_EQ(m_controller->join_channel("chan"), 0);
    EXPECT_EQ(m_controller->join_state(), 1);
    ASSERT_TRUE(called("login "));
    EXPECT_EQ(requests_to(kTokenPath).size(), 2u);
}

// The token is the session's: after a leave and a new login the conference logs the new session
// in with a token of its own, also when a refused login is tried again.
TEST_F(Conference, ANewSessionLogsInToTheSignallingWithItsOwnToken) {
    const std::string renewed = "0a1b2c3d-0000-4000-8000-00000000beef";
    const auto login_of = [](const std::string& account) {
        return "login " + std::string(kAppId) + " " + account + " token-" + account + " 0 null";
    };
    join_to_engine("chan", 7);
    m_controller->leave_channel();

    // Late enough to see the join wait for the new session's token.
    stand_in().overrideHttp(kTokenPath, std::nullopt, 300);
    VLIO::VelorinService::instance().setSessionId(renewed.c_str());
    mark("new session");
    ASSERT_EQ(m_controller->join_channel("chan"), 0);
    EXPECT_EQ(m_controller->join_state(), 1) << "the old session's token was used";
    ASSERT_TRUE(called_since("new session", "login "));
    EXPECT_EQ(since("new session"), (Lines{login_of(renewed)}));
    ASSERT_EQ(requests_to(kTokenPath).size(), 2u);
    EXPECT_EQ(requests_to(kTokenPath)[1].request_line,
              QString::fromStdString(request_line(kTokenPath + ("?sessionId=" + renewed))));

    // A refused login retries with the same session's token, never the old one.
    mark("refused");
    signalling().onLoginFailed(1);
    ASSERT_TRUE(called_since("refused", "login ", 20000));
    EXPECT_EQ(since("refused"), (Lines{login_of(renewed)}));
    signalling().onLoginSuccess(9, 3);
    ASSERT_TRUE(called("joinChannel key-chan-9 chan null 9"));
}

TEST_F(Conference, TokenArrivingAfterALeaveStartsNothing) {
    stand_in().overrideHttp(kTokenPath, std::nullopt, 300);
    ASSERT_EQ(m_controller->join_channel("chan"), 0);
    m_controller->leave_channel();
    ASSERT_TRUE(wait_until([&] { return logged("token:"); }));
    EXPECT_EQ(m_controller->join_state(), 0);
    EXPECT_FALSE(called("login ", 300));
}

TEST_F(Conference, KeyArrivingOutsideItsStateIsKeptButStartsNothing) {
    stand_in().overrideHttp(kKeyPath, std::nullopt, 500);
    ASSERT_EQ(m_controller->join_channel("chan"), 0);
    ASSERT_TRUE(called("login "));
    signalling().onLoginSuccess(7, 3);
    ASSERT_TRUE(wait_until([&] { return requests_to(kKeyPath).size() == 1; }));
    // A join into another channel while the key is on its way: the first is left, the login sent
    // again, state 2.
    ASSERT_EQ(m_controller->join_channel("other"), 0);
    EXPECT_EQ(m_controller->join_state(), 2);
    ASSERT_TRUE(wait_until([&] { return logged("channel key:"); }));
    EXPECT_EQ(m_controller->join_state(), 2);
    EXPECT_FALSE(m_stack->log.contains("enableVideo"));
}

TEST_F(Conference, WithoutAValidApplicationIdNoEngineIsMadeAndTheJoinReportsIt) {
    for (const char* appId :
         {"", "0123456789ABCDEF0123456789ABCDEF", "0123456789abcdef0123456789abcde",
          "0123456789abcdef0123456789abcdefa", "0123456789abcdef0123456789abcdeg"}) {
        auto controller = make_controller(appId);
        EXPECT_EQ(controller->join_channel("chan"), 3) << appId;
        EXPECT_EQ(controller->join_state(), 0) << appId;
    }
    EXPECT_EQ(m_stack->engines_made, 0);
    EXPECT_TRUE(logged("no valid media application id"));
    EXPECT_TRUE(requests_to(kTokenPath).empty());
}

TEST_F(Conference, EngineThatCannotBeMadeIsTriedAgainAtTheNextJoin) {
    m_stack->engine_fails = true;
    EXPECT_EQ(m_controller->join_channel("chan"), 3);
    EXPECT_TRUE(logged("can't create media engine"));
    EXPECT_EQ(m_controller->mute_local_audio(), 4) << "no engine";
    m_stack->engine_fails = false;
    EXPECT_EQ(m_controller->join_channel("chan"), 0);
    EXPECT_EQ(m_stack->engines_made, 2);
}

// The engine's join while the controller resumes a join: the local video it had stays on.
Lines engine_rejoin(const std::string& key, const std::string& channel, unsigned uid) {
    Lines join = engine_join(key, channel, uid);
    join.erase(std::find(join.begin(), join.end(), kCaptureOff));
    return join;
}

std::string login_line() {
    return "login " + std::string(kAppId) + " " + kAccount + " token-" + kAccount + " 0 null";
}

// A join into the channel that is joined, or being joined, leaves the join as it is: no second
// login that would end the first one's link. Another channel is left first.
TEST_F(Conference, AJoinWhileJoinedChangesNothingAndAnotherChannelIsLeftFirst) {
    join_to_engine("chan", 7);
    mark("joining");
    EXPECT_EQ(m_controller->join_channel("chan"), 0);
    EXPECT_EQ(m_controller->join_state(), 4);
    engine_events().onJoinChannelSuccess("chan", 7, 0);
    EXPECT_EQ(m_controller->join_channel("chan"), 0);
    EXPECT_EQ(m_controller->join_state(), 5);
    EXPECT_TRUE(since("joining").empty());

    mark("elsewhere");
    EXPECT_EQ(m_controller->join_channel("other"), 0);
    EXPECT_EQ(since("elsewhere"),
              (Lines{"leaveChannel", "channelLeave chan", "logout", login_line()}));
    EXPECT_EQ(m_controller->join_state(), 2);
}

// A leave ends whatever the local video showed, and the source with it: the next join starts
// without local video and says so.
TEST_F(Conference, LeavingStopsEveryCaptureAndTheNextJoinStartsWithoutLocalVideo) {
    m_stack->cameras = {{"Cam A", "id-a"}};
    ASSERT_TRUE(m_controller->init());
    live_source screen, window;
    screen.type = live_source::kScreen;
    window.type = live_source::kWindow;
    window.handle = 4242;
    const struct {
        live_source source;
        std::string stops;
    } cases[] = {
        {m_controller->get_camera_list().at(0), "stopPreview"},
        {screen, "stopScreenCapture"},
        {window, "stopScreenCapture"},
    };
    unsigned uid = 7;
    for (const auto& c : cases) {
        mark("join");
        ASSERT_EQ(m_controller->join_channel("chan"), 0);
        ASSERT_TRUE(called_since("join", "login "));
        signalling().onLoginSuccess(uid, 0);
        ASSERT_TRUE(called_since("join", "joinChannel "));
        EXPECT_TRUE(m_stack->log.contains(kCaptureOff));
        engine_events().onJoinChannelSuccess("chan", uid, 0);
        m_controller->open_video_source(c.source);
        mark("leave");
        EXPECT_EQ(m_controller->leave_channel(), 0);
        const Lines left = since("leave");
        EXPECT_LT(std::find(left.begin(), left.end(), c.stops),
                  std::find(left.begin(), left.end(), "leaveChannel"))
            << c.stops << ": the capture stops before the engine leaves";
        EXPECT_EQ(m_controller->get_video_source().type, live_source::kNone) << c.stops;
        ++uid;
    }
    // Through the service too: a board closed while sharing shares no more.
    conference_service service(m_stack, kAppId);
    service.join_channel("chan");
    ASSERT_TRUE(called_since("leave", "login "));
    service.source_changed(screen);
    ASSERT_TRUE(service.has_video_source());
    mark("close");
    service.leave_channel();
    EXPECT_FALSE(service.has_video_source());
    EXPECT_EQ(since("close").front(), "stopScreenCapture");
}

// The signalling link ends without a leave (the service went away): the loss is reported, the
// join starts again from the login after a delay that grows with every failure in a row, the
// engine joins in place with the screen still shared, and the rejoin is reported.
TEST_F(Conference, ALostLinkIsReportedAndTheJoinResumesWithGrowingDelays) {
    join_to_engine("chan", 7);
    engine_events().onJoinChannelSuccess("chan", 7, 0);
    live_source screen;
    screen.type = live_source::kScreen;
    m_controller->open_video_source(screen);

    using clock = std::chrono::steady_clock;
    mark("lost");
    const clock::time_point since_loss = clock::now();
    signalling().onLogout(1006);
    EXPECT_TRUE(logged("onConnectionLost"));
    EXPECT_EQ(m_controller->join_state(), 2);
    ASSERT_TRUE(called_since("lost", "login "));
    EXPECT_GE(clock::now() - since_loss, media_conference_controller::kFirstRetryDelay);
    // The service is still away: twice as long before the next try.
    mark("failed");
    const clock::time_point since_failure = clock::now();
    signalling().onLoginFailed(-1);
    ASSERT_TRUE(called_since("failed", "login "));
    EXPECT_GE(clock::now() - since_failure, 2 * media_conference_controller::kFirstRetryDelay);

    mark("back");
    signalling().onLoginSuccess(7, 0);
    ASSERT_TRUE(called_since("back", "joinChannel "));
    Lines resumed{"channelJoin chan"};
    for (const auto& line : engine_rejoin("key-chan-7", "chan", 7)) resumed.push_back(line);
    EXPECT_EQ(since("back"), resumed);
    engine_events().onRejoinChannelSuccess("chan", 7, 0);
    EXPECT_EQ(m_controller->join_state(), 5);
    EXPECT_TRUE(logged("rejoined channel chan"));
    EXPECT_EQ(m_controller->get_video_source().type, live_source::kScreen);

    // Reaching the channel resets the delay; a leave while a retry waits ends the retrying.
    mark("lost again");
    signalling().onLogout(1006);
    EXPECT_TRUE(called_since("lost again", "login "));
    signalling().onLoginFailed(-1);
    Lines delays;
    for (const auto& message : m_messages.messages())
        if (message.find("joining again in") != std::string::npos)
            delays.push_back(message.substr(message.find("joining again in")));
    EXPECT_EQ(delays, (Lines{"joining again in 500 ms", "joining again in 1000 ms",
                             "joining again in 500 ms", "joining again in 1000 ms"}));
    mark("leave");
    m_controller->leave_channel();
    EXPECT_FALSE(called_since("leave", "login ", 1500));
    EXPECT_EQ(m_controller->join_state(), 0);
}

// A key the server refuses is asked for again, after the login, with the delay growing.
TEST_F(Conference, ARefusedChannelKeyIsAskedForAgain) {
    stand_in().overrideHttp(kKeyPath, R"({"state":false,"message":"no"})");
    ASSERT_EQ(m_controller->join_channel("chan"), 0);
    ASSERT_TRUE(called("login "));
    mark("logged in");
    signalling().onLoginSuccess(7, 0);
    ASSERT_TRUE(wait_until([&] { return logged("can't get channel key"); }));
    stand_in().overrideHttp(kKeyPath, std::nullopt);
    ASSERT_TRUE(called_since("logged in", "login "));
    signalling().onLoginSuccess(7, 0);
    ASSERT_TRUE(called("joinChannel key-chan-7 chan null 7"));
    EXPECT_EQ(m_controller->join_state(), 4);
}

// Without a microphone nothing is sent; the service knows, and its listener hears of it.
TEST_F(Conference, AJoinWithoutMicrophoneIsReported) {
    conference_service service(m_stack, kAppId);
    std::atomic<int> heard{-1};
    service.set_microphone_listener([&](bool available) { heard = available; });
    EXPECT_TRUE(service.has_microphone()) << "assumed until a join says otherwise";
    service.join_channel("chan");
    ASSERT_TRUE(called("login "));
    using namespace velorin::conference::media;
    engine_events().onLocalAudioStateChanged(audio_failed, audio_no_device);
    EXPECT_FALSE(service.has_microphone());
    EXPECT_EQ(heard, 0);
    engine_events().onLocalAudioStateChanged(audio_recording, audio_ok);
    EXPECT_TRUE(service.has_microphone());
    EXPECT_EQ(heard, 1);
}

// A source that does not open does not count as open.
TEST_F(Conference, ASourceThatDoesNotOpenIsNotOpen) {
    ASSERT_TRUE(m_controller->init());
    m_stack->screen_capture_result = -1;
    live_source screen;
    screen.type = live_source::kScreen;
    m_controller->open_video_source(screen);
    EXPECT_EQ(m_controller->get_video_source().type, live_source::kNone);
}

TEST_F(Conference, MuteNeedsTheEngineAndSetsBothMuteKeys) {
    EXPECT_EQ(m_controller->mute_local_audio(), 4);
    EXPECT_EQ(m_controller->unmute_local_audio(), 4);
    EXPECT_TRUE(m_stack->log.lines().empty());
    ASSERT_TRUE(m_controller->init());
    mark("ready");
    EXPECT_EQ(m_controller->mute_local_audio(), 0);
    EXPECT_EQ(m_controller->unmute_local_audio(), 0);
    EXPECT_EQ(since("ready"),
              (Lines{R"(setParameters {"rtc.audio.mute_me":true,"che.audio.mute_me":true})",
                     R"(setParameters {"rtc.audio.mute_me":false,"che.audio.mute_me":false})"}));
}

TEST_F(Conference, EventCodesTranslateToRegistryKinds) {
    const int kinds[] = {7, 8, 3, 4, 5, 6, 1, 2, 0, 0, 0};
    for (int code = 0; code <= 10; ++code)
        EXPECT_EQ(VideoConferenceController::registry_kind(code), kinds[code]) << code;
    EXPECT_EQ(VideoConferenceController::registry_kind(-1), 0);
    EXPECT_EQ(VideoConferenceController::registry_kind(11), 0);
}

// The registry knows participants by account; the conference by their session.
class ConferenceParticipants : public Conference {
protected:
    void SetUp() override {
        Conference::SetUp();
        auto participant = std::make_shared<VLCore::Participant>();
        participant->setAccountId("acc-b");
        participant->setSessionId("sess-b");
        registry().addParticipant(participant);
        registry().setListener(
            [this](std::string account, VLCore::ParticipantEvent event, std::string session) {
                std::lock_guard<std::mutex> hold(m_lock);
                m_seen.push_back(account + " " + std::to_string(static_cast<int>(event)) + " " +
                                 session);
            });
        ASSERT_TRUE(m_controller->init());
    }
    void TearDown() override {
        registry().setListener(nullptr);
        registry().removeParticipant("acc-b");
        Conference::TearDown();
    }
    static VLCore::ParticipantRegistry& registry() {
        return VLCore::ParticipantRegistry::instance();
    }
    Lines seen() {
        std::lock_guard<std::mutex> hold(m_lock);
        Lines taken;
        taken.swap(m_seen);
        return taken;
    }

    std::mutex m_lock;
    Lines m_seen;
};

TEST_F(ConferenceParticipants, ReportsOfAnnouncedUsersReachTheRegistryUnderTheirAccount) {
    engine_events().onUserJoined(5, 0);
    EXPECT_TRUE(seen().empty()) << "uid 5 not named yet";
    // Named, the uid's held report is made.
    signalling().onChannelUserJoined("sess-b", 5);
    signalling().onChannelUserJoined("sess-other", 5);  // a known uid keeps its first account
    engine_events().onUserMuteAudio(5, true);
    engine_events().onUserMuteAudio(5, false);
    engine_events().onAudioVolumeIndication({{5, 10}}, 50);
    engine_events().onAudioVolumeIndication({{5, 200}}, 49);
    engine_events().onAudioVolumeIndication({}, 200);
    engine_events().onUserOffline(5, 0);
    EXPECT_EQ(seen(), (Lines{"acc-b 1 sess-b", "acc-b 4 sess-b", "acc-b 3 sess-b", "acc-b 5 sess-b",
                             "acc-b 6 sess-b", "acc-b 2 sess-b"}));

    // Gone from the channel: the uid may come back as someone else.
    signalling().onChannelUserLeaved("sess-b", 5);
    engine_events().onUserJoined(5, 0);
    signalling().onChannelUserList({{"sess-c", 5}, {"sess-b", 6}});
    engine_events().onUserJoined(6, 0);
    EXPECT_EQ(seen(), (Lines{"acc-b 1 sess-b"}));
}

// A newcomer hears of a camera already on from the relay and learns who sends it from the
// signalling, on two connections in either order: both ways the canvas is set up under the
// sender's account and the registry hears of the join once. A uid that goes
// offline before it is named leaves nothing held behind.
TEST_F(ConferenceParticipants, ANewcomerShowsACameraAlreadyOnWhicheverNewsComesFirst) {
    struct order {
        const char* name;
        bool noticesFirst;
        unsigned uid;
    };
    for (const order& each :
         {order{"notices first", true, 5}, order{"member list first", false, 7}}) {
        SCOPED_TRACE(each.name);
        mark("video");
        const auto notices = [&] {
            engine_events().onUserJoined(each.uid, 0);
            engine_events().onUserEnableVideo(each.uid, true);
        };
        if (each.noticesFirst) {
            notices();
            EXPECT_TRUE(since("video").empty());
            signalling().onChannelUserList({{"sess-b", each.uid}});
        } else {
            signalling().onChannelUserList({{"sess-b", each.uid}});
            notices();
        }
        EXPECT_EQ(since("video"), Lines{"setupRemoteVideo sess-b 1 " + std::to_string(each.uid)});
        EXPECT_EQ(seen(), Lines{"acc-b 1 sess-b"});
        signalling().onChannelUserLeaved("sess-b", each.uid);
        engine_events().onUserOffline(each.uid, 0);
        EXPECT_EQ(seen(), Lines{"acc-b 2 sess-b"});
    }
    mark("video");
    engine_events().onUserEnableVideo(9, true);
    engine_events().onUserOffline(9, 0);
    signalling().onChannelUserJoined("sess-b", 9);
    EXPECT_TRUE(since("video").empty());
    EXPECT_TRUE(seen().empty());
}

// Before the naming only the newest report of each kind is held: a microphone switched many
// times pushes out neither the joining nor the camera, and its last state is the one shown.
TEST_F(ConferenceParticipants, ManyMicrophoneSwitchesBeforeTheNamingLeaveTheCameraShown) {
    struct order {
        const char* name;
        int switches;
        bool videoFirst;
    };
    unsigned uid = 20;
    for (const order& each : {order{"8 switches after the camera", 8, true},
                              order{"9 switches after the camera", 9, true},
                              order{"8 switches before the camera", 8, false},
                              order{"40 switches before the camera", 40, false}}) {
        SCOPED_TRACE(each.name);
        ++uid;
        mark("video");
        engine_events().onUserJoined(uid, 0);
        if (each.videoFirst) engine_events().onUserEnableVideo(uid, true);
        for (int i = 0; i < each.switches; ++i) engine_events().onUserMuteAudio(uid, i % 2 == 0);
        if (!each.videoFirst) engine_events().onUserEnableVideo(uid, true);
        EXPECT_TRUE(since("video").empty());
        signalling().onChannelUserList({{"sess-b", uid}});
        EXPECT_EQ(since("video"), Lines{"setupRemoteVideo sess-b 1 " + std::to_string(uid)});
        const bool mutedLast = each.switches % 2 == 1;
        EXPECT_EQ(seen(),
                  (Lines{"acc-b 1 sess-b", mutedLast ? "acc-b 4 sess-b" : "acc-b 3 sess-b"}));
        signalling().onChannelUserLeaved("sess-b", uid);
        engine_events().onUserOffline(uid, 0);
        EXPECT_EQ(seen(), Lines{"acc-b 2 sess-b"});
    }
}

// The signalling's leave may overtake the engine's offline report: the user still goes offline,
// once, and the uid stays unknown to the other reports.
TEST_F(ConferenceParticipants, OfflineReportAfterTheSignallingLeaveStillReachesTheRegistry) {
    signalling().onChannelUserJoined("sess-b", 5);
    signalling().onChannelUserLeaved("sess-b", 5);
    engine_events().onUserMuteAudio(5, true);
    engine_events().onUserOffline(5, 0);
    engine_events().onUserOffline(5, 0);
    EXPECT_EQ(seen(), (Lines{"acc-b 2 sess-b"}));
}

TEST_F(ConferenceParticipants, RemoteVideoGetsOneCanvasViewPerAccount) {
    signalling().onChannelUserList({{"sess-b", 5}});
    mark("video");
    engine_events().onUserEnableVideo(5, true);
    engine_events().onUserEnableVideo(5, false);
    engine_events().onUserEnableVideo(9, true);  // never named
    EXPECT_EQ(since("video"),
              (Lines{"setupRemoteVideo sess-b 1 5", "setupRemoteVideo sess-b 1 5"}));
    const auto canvases = m_stack->canvases();
    ASSERT_EQ(canvases.size(), 2u);
    EXPECT_EQ(canvases[0].view, canvases[1].view) << "the view text is kept, not made per call";
}

// What the conference observes about itself reaches the host-command layer's signals on the GUI
// thread, whichever thread observed it; an error of another kind than decoding tells nothing.
TEST_F(Conference, ItsStartAndItsTroublesReachTheHostCommandLayer) {
    using mardusk::velorin::widget::native_layer;
    auto* host = native_layer::instance();
    QSignalSpy started(host, &native_layer::on_notify_webrtcinit_state);
    QSignalSpy video(host, &native_layer::on_notify_webrtclocalvideoready);
    QSignalSpy undecodable(host, &native_layer::on_video_render_error);
    QSignalSpy lost(host, &native_layer::on_network_disconnect_error);
    QSignalSpy interrupted(host, &native_layer::on_network_state_error);
    EXPECT_EQ(make_controller("not an id")->join_channel("chan"), 3);
    m_stack->cameras = {{"Cam A", "id-a"}};
    ASSERT_EQ(m_controller->join_channel("chan"), 0);
    ASSERT_TRUE(called("login "));
    m_controller->open_video_source(m_controller->get_camera_list().at(0));
    std::thread engine([this] {
        engine_events().onError(1, "pipeline");
        engine_events().onError(velorin::conference::media::kVideoDecodeFailure, "vp8");
        engine_events().onConnectionInterrupted();
        engine_events().onConnectionLost();
    });
    engine.join();
    ASSERT_TRUE(wait_until([&] { return lost.count() == 1; }));
    EXPECT_EQ(started.count(), 2);
    EXPECT_EQ(started.value(0), QVariantList{0});
    EXPECT_EQ(started.value(1), QVariantList{1});
    EXPECT_EQ(video.count(), 1);
    EXPECT_EQ(undecodable.count(), 1);
    ASSERT_EQ(interrupted.count(), 1);
    EXPECT_EQ(interrupted.at(0).at(0), 0);
}

TEST_F(Conference, LocalVideoSwitchesCameraScreenAndWindow) {
    m_stack->cameras = {{"Cam A", "id-a"}, {"Broken", "id-x", true}, {"Cam C", "id-c"}};
    ASSERT_EQ(m_controller->join_channel("chan"), 0);  // takes the local account
    // The join goes on by itself up to the signalling login; nothing after it until that answers.
    ASSERT_TRUE(called("login "));
    const auto cameras = m_controller->get_camera_list();
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(cameras[0].handle, 0);
    EXPECT_EQ(cameras[0].name, "Cam A");
    EXPECT_EQ(cameras[0].device_id, "id-a");
    EXPECT_EQ(cameras[1].handle, 2) << "a failing camera keeps the later ones' indices";
    EXPECT_EQ(cameras[1].type, live_source::kCamera);

    const std::string local = "setupLocalVideo " + std::string(kAccount) + " 1 0";
    live_source camera = cameras[0];
    live_source screen;
    screen.type = live_source::kScreen;
    live_source window;
    window.type = live_source::kWindow;
    window.handle = 4242;
    const struct {
        live_source source;
        Lines opened, closed;
    } cases[] = {
        {camera,
         {local, kCaptureOn, "setDevice id-a", "setVideoProfile 40 false", "startPreview"},
         {kCaptureOff, "stopPreview"}},
        {screen,
         {local, kCaptureOn, "setVideoProfile 50 false", "startScreenCapture 0 5 null 1024000"},
         {"stopScreenCapture"}},
        {window,
         {local, kCaptureOn, "setVideoProfile 50 false", "startScreenCapture 4242 5 null 1024000"},
         {"stopScreenCapture"}},
    };
    for (const auto& c : cases) {
        mark("open");
        m_controller->open_video_source(c.source);
        EXPECT_EQ(since("open"), c.opened) << c.source.type;
        EXPECT_EQ(m_controller->get_video_source().type, c.source.type);
        mark("close");
        m_controller->close_video_source();
        EXPECT_EQ(since("close"), c.closed) << c.source.type;
        EXPECT_EQ(m_controller->get_video_source().type, live_source::kNone);
    }
    m_stack->screen_capture_result = -1;
    m_controller->open_video_source(screen);
    EXPECT_TRUE(logged("start screen capture failed"));
}

TEST_F(Conference, EngineGetsOneRendererPerViewDeliveringToTheBoardsVideoHub) {
    ASSERT_TRUE(m_controller->init());
    auto* factory = m_stack->factory.load();
    ASSERT_NE(factory, nullptr);
    const std::string view = "sess-b", other = "sess-c";
    const auto renderer = factory->createRenderer({&view});
    EXPECT_EQ(factory->createRenderer({&view}), renderer);
    EXPECT_NE(factory->createRenderer({&other}), renderer);

    const auto hub = VLIO::VelorinService::instance().getChannelBoard()->getVideoHub();
    auto delivered = std::make_shared<VLRender::Media::VideoSource>();
    auto direct = std::make_shared<VLRender::Media::VideoSource>();
    hub->registerVideo(view, delivered);
    const int width = 16, height = 8, strides[3] = {20, 12, 12};
    const std::vector<uint8_t> y(strides[0] * height, 90), uv(strides[1] * height / 2, 128);
    velorin::conference::media::video_frame frame;
    frame.planes[0] = y.data();
    frame.planes[1] = uv.data();
    frame.planes[2] = uv.data();
    std::copy(std::begin(strides), std::end(strides), frame.strides);
    frame.width = width;
    frame.height = height;
    EXPECT_EQ(renderer->deliverFrame(frame, 90, true), 0);

    // The same picture as an I420 FrameData with the engine's strides and rotation, unmirrored.
    VLRender::Media::FrameData expected;
    expected.yPlane = y.data();
    expected.uPlane = uv.data();
    expected.vPlane = uv.data();
    expected.width = width;
    expected.height = height;
    expected.yStride = strides[0];
    expected.uStride = strides[1];
    expected.vStride = strides[2];
    expected.rotation = 90;
    direct->pushFrame(expected);
    const auto got = std::dynamic_pointer_cast<VLRender::Media::GLYUVFrame>(delivered->getFrame());
    const auto want = std::dynamic_pointer_cast<VLRender::Media::GLYUVFrame>(direct->getFrame());
    ASSERT_NE(got, nullptr);
    ASSERT_NE(want, nullptr);
    EXPECT_EQ(got->getDataWidth(), width);
    EXPECT_EQ(got->getYStride(), strides[0]);
    EXPECT_EQ(got->getUStride(), strides[1]);
    EXPECT_EQ(got->getVStride(), strides[2]);
    EXPECT_TRUE(
        std::equal(got->getTextureCoords(), got->getTextureCoords() + 8, want->getTextureCoords()));
    hub->removeVideo(view, delivered.get());
}

using ConferenceConcurrency = Conference;

// The signalling and engine threads report while the GUI thread joins, leaves and switches the
// local video: the user map, the canvases, the renderers, the join state and the retry are
// shared.
TEST_F(ConferenceConcurrency, ReportsFromServiceThreadsWhileTheGuiThreadJoinsAndLeaves) {
    ASSERT_EQ(m_controller->join_channel("chan"), 0);
    auto* factory = m_stack->factory.load();
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        for (unsigned round = 0; !done; ++round) {
            signalling().onChannelUserJoined("sess-" + std::to_string(round % 4), round % 4);
            signalling().onLoginSuccess(round % 4, 0);
            signalling().onChannelUserLeaved("sess-" + std::to_string(round % 4), round % 4);
            // A lost link schedules a retry that the leaves cancel.
            if (round % 64 == 0) signalling().onLogout(1006);
        }
    });
    threads.emplace_back([&] {
        for (unsigned round = 0; !done; ++round) {
            engine_events().onUserEnableVideo(round % 4, true);
            engine_events().onAudioVolumeIndication({{round % 4, 80}}, 80);
            engine_events().onJoinChannelSuccess("chan", 1, 0);
        }
    });
    threads.emplace_back([&] {
        const std::string views[] = {"sess-0", "sess-1"};
        for (unsigned round = 0; !done; ++round) factory->createRenderer({&views[round % 2]});
    });
    live_source screen;
    screen.type = live_source::kScreen;
    for (int round = 0; round < 50; ++round) {
        m_controller->join_channel("chan");
        m_controller->open_video_source(screen);
        m_controller->close_video_source();
        m_controller->leave_channel();
        EXPECT_EQ(m_controller->get_local_account(), kAccount);
    }
    done = true;
    for (auto& thread : threads) thread.join();
    const std::string view = "sess-0";
    EXPECT_EQ(factory->createRenderer({&view}), factory->createRenderer({&view}));
}

TEST_F(Conference, RendererWithAnUnknownGlTypeMakesNoScreen) {
    conference_renderer renderer;
    EXPECT_FALSE(renderer.init_gl(3, 320, 240));
    EXPECT_FALSE(renderer.has_screen());
    EXPECT_EQ(renderer.get_state(), conference_renderer::created);
}

TEST_F(Conference, DestroyingTheControllerLeavesBeforeTheEngineGoes) {
    ASSERT_EQ(m_controller->join_channel("chan"), 0);
    mark("destroy");
    m_controller.reset();
    EXPECT_EQ(since("destroy"),
              (Lines{"leaveChannel", "channelLeave chan", "logout", "engine destroyed"}));
}

TEST_F(Conference, ServiceCountsScreenAndWindowBesideTheCameras) {
    conference_service service(m_stack, kAppId);
    EXPECT_EQ(service.get_video_source_count(), 2) << "no engine, no camera";
    EXPECT_FALSE(service.has_video_source());
    service.join_channel("chan");
    m_stack->cameras = {{"Cam A", "id-a"}};
    ASSERT_TRUE(wait_until([&] { return service.get_video_source_count() == 3; }));
    service.source_changed(service.get_camera_list()[0]);
    EXPECT_TRUE(service.has_video_source());
    service.close_video_source();
    EXPECT_FALSE(service.has_video_source());
    EXPECT_EQ(service.get_account(), kAccount);
}

// The device search starts GStreamer, which may hang: asking for the cameras returns the last
// list found at once, the event loop turns while a search is held, and its list comes after.
TEST_F(Conference, TheCameraListNeverWaitsForTheDeviceSearch) {
    conference_service service(m_stack, kAppId);
    service.join_channel("chan");
    ASSERT_TRUE(called("login "));

    m_stack->cameras = {{"Cam A", "id-a"}};
    m_stack->hold_device_search();
    EXPECT_TRUE(service.get_camera_list().empty()) << "the last list, not the search's";
    bool turned = false;
    QTimer::singleShot(0, [&turned] { turned = true; });
    ASSERT_TRUE(wait_until([&] { return turned; }, 10000));
    EXPECT_TRUE(service.get_camera_list().empty());

    m_stack->end_device_search();
    ASSERT_TRUE(wait_until([&] { return service.get_camera_list().size() == 1; }, 10000));
    EXPECT_EQ(service.get_camera_list()[0].device_id, "id-a");
}

// The backend still prepares (a first initialisation may rebuild a registry on disk): the join
// returns at once, the event loop turns while the preparation lasts, and the conference is
// joined on this thread once it ended.
TEST_F(Conference, AJoinWaitsForTheBackendsPreparationWithoutHoldingTheGuiThread) {
    m_stack->hold_preparation();
    conference_service service(m_stack, kAppId);
    service.join_channel("chan");
    bool turned = false;
    QTimer::singleShot(0, [&turned] { turned = true; });
    ASSERT_TRUE(wait_until([&] { return turned; }, 10000));
    EXPECT_EQ(m_stack->engines_made, 0);

    m_stack->end_preparation();
    EXPECT_EQ(m_stack->engines_made, 0) << "the join is this thread's, not the backend's";
    ASSERT_TRUE(called("login "));
    EXPECT_EQ(m_stack->engines_made, 1);
    EXPECT_EQ(service.get_account(), kAccount);
}

// A leave, another join, or the service's end while the backend prepares: the stale join never
// starts, the later one once.
TEST_F(Conference, AJoinOvertakenWhileTheBackendPreparesNeverStarts) {
    {
        m_stack->hold_preparation();
        conference_service service(m_stack, kAppId);
        service.join_channel("left");
        service.leave_channel();
        service.join_channel("old");
        service.join_channel("new");
        m_stack->end_preparation();
        ASSERT_TRUE(called("login "));
        signalling().onLoginSuccess(7, 0);
        ASSERT_TRUE(called("channelJoin "));
        Lines joins;
        for (const auto& line : m_stack->log.lines())
            if (line.rfind("channelJoin ", 0) == 0 || line == "createEngine") joins.push_back(line);
        EXPECT_EQ(joins, (Lines{"createEngine", "channelJoin new"}));

        mark("left while preparing");
        m_stack->hold_preparation();
        service.leave_channel();
        service.join_channel("again");
        service.leave_channel();
        m_stack->end_preparation();
        EXPECT_FALSE(called_since("left while preparing", "login ", 1500));

        m_stack->hold_preparation();
        service.join_channel("gone");
    }
    mark("service gone");
    m_stack->end_preparation();
    EXPECT_FALSE(called_since("service gone", "login ", 1500));
}

TEST_F(Conference, LeavingEndsTheLocalLiveVideoOnTheBoard) {
    const auto board = VLIO::VelorinService::instance().getChannelBoard();
    board->setCurrentPage(VLTest::numberedPage(91, 91));
    board->createMainScreen(0, "PRIMARY", 640, 480, nullptr);
    auto live_widgets = [&] {
        int count = 0;
        for (const auto& placed : board->getCurrentPage()->getWidgets())
            count += placed->getId().str() == kAccount;
        return count;
    };
    conference_service service(m_stack, kAppId);
    service.leave_channel();  // never joined: nothing to end, nothing breaks
    service.join_channel("chan");
    // The login follows the token from the stand-in: it must not fall after the mark below.
    ASSERT_TRUE(called("login "));
    VLIO::VelorinVideoInterface::startLiveVideo(kAccount, 0, 0, 320, 240);
    board->executeUICommands();
    ASSERT_EQ(live_widgets(), 1);
    mark("leave");
    service.leave_channel();
    board->executeUICommands();
    EXPECT_EQ(live_widgets(), 0);
    EXPECT_EQ(since("leave"), (Lines{"leaveChannel", "channelLeave chan", "logout"}));
    board->releaseScreen("PRIMARY");
}

// A participant's video that is on shows on this board when its pictures find no widget there
// (the board came after the sharer announced its widget), placed on this board only; it goes
// when the video stops or the participant goes offline.
TEST_F(Conference, AnotherParticipantsVideoShowsOnTheBoardUntilItStopsOrItsParticipantGoes) {
    const std::string sharer = "0a1b2c3d-0000-4000-8000-0000000000b5";
    const auto board = VLIO::VelorinService::instance().getChannelBoard();
    board->setCurrentPage(VLTest::numberedPage(93, 93));
    board->createMainScreen(0, "PRIMARY", 640, 480, nullptr);
    const auto widgets_of = [&](const std::string& account) {
        board->executeUICommands();
        int count = 0;
        for (const auto& placed : board->getCurrentPage()->getWidgets())
            count += placed->getId().str() == account;
        return count;
    };
    ASSERT_TRUE(m_controller->init());
    const auto renderer = m_stack->factory.load()->createRenderer({&sharer});
    const int strides[3] = {16, 8, 8};
    const std::vector<uint8_t> y(16 * 8, 90), uv(8 * 4, 128);
    velorin::conference::media::video_frame frame;
    frame.planes[0] = y.data();
    frame.planes[1] = uv.data();
    frame.planes[2] = uv.data();
    std::copy(std::begin(strides), std::end(strides), frame.strides);
    frame.width = 16;
    frame.height = 8;
    const auto picture = [&] { renderer->deliverFrame(frame, 0, false); };

    // Pictures of a video the conference did not announce place nothing.
    picture();
    EXPECT_EQ(widgets_of(sharer), 0);
    signalling().onChannelUserList({{sharer, 5}});
    for (const char* ending : {"video off", "offline"}) {
        SCOPED_TRACE(ending);
        engine_events().onUserEnableVideo(5, true);
        picture();
        EXPECT_EQ(widgets_of(sharer), 1);
        // The widget shows the pictures now: nothing more is placed.
        picture();
        EXPECT_EQ(widgets_of(sharer), 1);
        if (std::string(ending) == "offline") {
            engine_events().onUserOffline(5, 0);
        } else {
            engine_events().onUserEnableVideo(5, false);
        }
        EXPECT_EQ(widgets_of(sharer), 0);
        // Pictures still on their way place nothing.
        picture();
        EXPECT_EQ(widgets_of(sharer), 0);
    }
    board->releaseScreen("PRIMARY");
}

TEST_F(Conference, ProgramsOwnMediaStackTakesTheJoinIntoTheStandInsChannel) {
    const auto controller = std::make_shared<media_conference_controller>(
        velorin::conference::media::default_media_stack(), kAppId);
    controller->set_renderer(m_renderer);
    ASSERT_EQ(controller->join_channel("room-9"), 0);
    EXPECT_TRUE(wait_until([&] { return controller->join_state() == 5; }, 15000));
    EXPECT_EQ(controller->leave_channel(), 0);
    EXPECT_EQ(controller->mute_local_audio(), 0);
}

}  // namespace
