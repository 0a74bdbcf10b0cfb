#include "app/app_fixture.h"
#include "app/media_peer.h"
#include "app/remote_media_peer.h"
#include "app/sound_server.h"
#include "conference/gst/gst_media_engine.h"
#include "conference/gst/gst_media_stack.h"
#include "conference/gst/gst_pipeline.h"
#include "conference/gst/keyframe_pacer.h"
#include "conference/gst/relay_address.h"
#include "conference/gst/remote_audio_mix.h"
#include "conference/gst/remote_video.h"
#include "conference/gst/rtp_packet.h"
#include "conference/gst/silence_gate.h"
#include "conference/media/media_parameters.h"
#include "conference/media/signalling_client.h"
#include "support/process_entries.h"
#include "support/qt_message_recorder.h"
#include "support/stand_in.h"

#include <gst/gst.h>

#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <random>
#include <thread>

namespace {

using velorin::conference::gst::gst_media_engine;
using velorin::conference::gst::media_test_sources;
using velorin::conference::gst::relay_address;
using VLTest::mean_colour;
using VLTest::media_peer;
using VLTest::remote_media_peer;

using VLTest::kBlue;
using VLTest::kRed;
const std::string kLocalView = "local";

VLTest::StandIn& stand_in() {
    return VLTest::AppWorld::get().stand_in();
}

bool is_red(const mean_colour& colour) {
    return colour.red > 200 && colour.green < 60 && colour.blue < 60;
}

bool is_green(const mean_colour& colour) {
    return colour.green > 200 && colour.red < 60 && colour.blue < 60;
}

bool is_blue(const mean_colour& colour) {
    return colour.blue > 200 && colour.red < 60 && colour.green < 60;
}

bool within(int milliseconds, const std::function<bool()>& done) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

TEST(MediaEngine, TwoProcessesSeeAndHearEachOtherUntilOneMutesAndLeaves) {
    remote_media_peer a("session-a", "room-1", kRed);
    ASSERT_TRUE(a.ready());
    media_peer b(stand_in().port(), kBlue);
    ASSERT_TRUE(b.join("session-b", "room-1"));
    ASSERT_EQ(b.start_camera(), 0);

    // The signalling told each who the other is.
    EXPECT_TRUE(b.wait_event("member session-a " + std::to_string(a.uid())));
    // Each shows the other's picture in the other's colour within 5 s.
    EXPECT_TRUE(within(5000, [&] {
        const auto colour = b.colour_of(a.uid());
        return colour && is_red(*colour);
    }));
    EXPECT_TRUE(within(5000, [&] {
        const auto colour = a.colour_of(b.uid());
        return colour && is_blue(*colour);
    }));
    EXPECT_TRUE(b.has_event("video " + std::to_string(a.uid()) + " on"));
    // Each hears the other loud.
    EXPECT_TRUE(within(5000, [&] { return b.total_volume() >= 50; }));
    EXPECT_TRUE(within(5000, [&] { return a.volume() >= 50; }));

    // A shares a window of another program: B sees what it shows.
    QWidget green;
    green.setAutoFillBackground(true);
    QPalette palette = green.palette();
    palette.setColor(QPalette::Window, Qt::green);
    green.setPalette(palette);
    green.resize(240, 180);
    green.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&green));
    EXPECT_EQ(a.ask("window " + std::to_string(green.winId()), "sharing "), "sharing 0");
    EXPECT_TRUE(VLTest::wait_until(
        [&] {
            const auto colour = b.colour_of(a.uid());
            return colour && is_green(*colour);
        },
        8000));

    a.ask("mute", "muted");
    EXPECT_TRUE(b.wait_event("mic " + std::to_string(a.uid()) + " off"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_FALSE(stand_in().relayMember(a.uid()).empty());
    const auto muted = stand_in().relayCount(a.uid());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(stand_in().relayCount(a.uid()).audio, muted.audio)
        << "audio from a muted participant";
    EXPECT_GT(stand_in().relayCount(a.uid()).video, muted.video) << "its video goes on";
    EXPECT_TRUE(within(3000, [&] { return b.total_volume() >= 0 && b.total_volume() < 50; }));

    a.ask("leave", "left");
    EXPECT_TRUE(b.wait_event("offline " + std::to_string(a.uid())));
    EXPECT_TRUE(b.wait_event("member left session-a " + std::to_string(a.uid())));
    const auto gone = stand_in().relayCount(a.uid());
    EXPECT_FALSE(gone.present);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto later = stand_in().relayCount(a.uid());
    EXPECT_EQ(later.audio, gone.audio) << "audio from a participant that left";
    EXPECT_EQ(later.video, gone.video) << "video from a participant that left";
}

// The only other participant mutes: nothing arrives to mix, and the sound's output is held
// paused until its next packet.
TEST(MediaEngine, TheOthersSoundPausesWhileNobodySendsAndPlaysAgainWithTheNextPacket) {
    remote_media_peer a("session-q", "room-9", kRed);
    ASSERT_TRUE(a.ready());
    media_peer b(stand_in().port(), kBlue);
    ASSERT_TRUE(b.join("session-r", "room-9"));
    EXPECT_TRUE(within(5000, [&] { return b.total_volume() >= 50; }));
    EXPECT_TRUE(b.engine().playing_others());

    a.ask("mute", "muted");
    EXPECT_TRUE(b.wait_event("mic " + std::to_string(a.uid()) + " off"));
    EXPECT_TRUE(within(10000, [&] { return !b.engine().playing_others(); }))
        << "the mix plays on for a participant that sends nothing";

    a.ask("unmute", "unmuted");
    EXPECT_TRUE(within(5000, [&] { return b.engine().playing_others(); }));
    EXPECT_TRUE(within(5000, [&] { return b.total_volume() >= 50; }));
}

TEST(MediaEngine, AParticipantWhoseProgramEndsGoesOfflineForTheOthers) {
    remote_media_peer a("session-f", "room-6", kRed);
    ASSERT_TRUE(a.ready());
    media_peer b(stand_in().port(), kBlue);
    ASSERT_TRUE(b.join("session-g", "room-6"));
    ASSERT_TRUE(b.wait_event("joined " + std::to_string(a.uid())));
    a.kill();
    // Its signalling connection ended: the relay forgets it and tells the others.
    EXPECT_TRUE(b.wait_event("offline " + std::to_string(a.uid())));
    EXPECT_TRUE(b.wait_event("member left session-f " + std::to_string(a.uid())));
}

TEST(MediaEngine, RelayRefusesAChannelKeyItDidNotIssue) {
    media_peer peer(stand_in().port(), kRed);
    EXPECT_FALSE(peer.join("session-c", "room-2", "key-room-2-1"));
    EXPECT_TRUE(peer.wait_event("error 110"));
    ASSERT_EQ(peer.start_camera(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(stand_in().relayMember(peer.uid()).empty());
}

// A relay of the test's own on 127.0.0.1 UDP, to speak to the engine as no real one would.
class fake_relay {
public:
    fake_relay() : m_socket(::socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof local);
        socklen_t size = sizeof local;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &size);
        m_port = ntohs(local.sin_port);
        timeval limit{5, 0};
        ::setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    ~fake_relay() { ::close(m_socket); }
    int port() const { return m_port; }
    // The next control message from the engine (its RTP passes by), whose sender is then the
    // one answered.
    std::string receive() {
        char buffer[2048];
        while (true) {
            socklen_t size = sizeof m_engine;
            const ssize_t got = ::recvfrom(m_socket, buffer, sizeof buffer, 0,
                                           reinterpret_cast<sockaddr*>(&m_engine), &size);
            if (got <= 0) return std::string();
            const auto* bytes = reinterpret_cast<const uint8_t*>(buffer);
            if (!velorin::conference::gst::read_rtp_header(bytes, static_cast<size_t>(got)).valid)
                return std::string(buffer, static_cast<size_t>(got));
        }
    }
    void send(const std::string& bytes) {
        ::sendto(m_socket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&m_engine),
                 sizeof m_engine);
    }

private:
    int m_socket;
    int m_port = 0;
    sockaddr_in m_engine{};
};

// An engine with the recorder as its handler, whose relay is a fake one.
struct engine_at_fake_relay {
    engine_at_fake_relay() : recorder(stand_in().port(), kRed) {
        auto address = std::make_shared<relay_address>();
        address->set("127.0.0.1", relay.port());
        engine = std::make_shared<gst_media_engine>(address, media_test_sources{});
        engine->initialize({&recorder, std::string(32, 'a')});
    }

    fake_relay relay;
    media_peer recorder;
    std::shared_ptr<gst_media_engine> engine;
};

// An RTP header of the payload type from the sender (version 2, nothing optional).
std::string rtp_header(int payloadType, uint16_t sequence, uint32_t timestamp, uint32_t ssrc) {
    std::string header = {char(0x80), char(payloadType), char(sequence >> 8),
                          char(sequence & 0xff)};
    for (const uint32_t word : {timestamp, ssrc})
        for (int shift = 24; shift >= 0; shift -= 8) header += char((word >> shift) & 0xff);
    return header;
}

// A packet of VP8's payload type from the sender, carrying no picture a decoder could take.
std::string rtp_from(uint32_t ssrc) {
    return rtp_header(velorin::conference::gst::kVideoPayloadType, 1, 1, ssrc) +
           std::string(40, char(0x5a));
}

TEST(MediaEngine, RelayMessagesThatMakeNoSenseAreDroppedAndOnlyAnnouncedSendersAreHeard) {
    engine_at_fake_relay at;
    fake_relay& relay = at.relay;
    media_peer& recorder = at.recorder;
    const std::shared_ptr<gst_media_engine>& engine = at.engine;
    ASSERT_EQ(engine->joinChannel("key", "room-3", nullptr, 5), 0);
    const std::string join = relay.receive();
    EXPECT_EQ(join, R"({"join":{"channel":"room-3","key":"key","uid":5}})");

    for (const std::string& hostile :
         {std::string("not json"), std::string("[1,2]"), std::string(R"({"notice":5})"),
          std::string(R"({"notice":"joined"})"), std::string(R"({"notice":"joined","uid":-3})"),
          std::string(R"({"notice":"video","uid":9,"on":"yes"})"), std::string("\x80"),
          rtp_from(77)})
        relay.send(hostile);
    relay.send(R"({"notice":"joined","uid":78})");
    // Undecodable video of an announced sender: never fatal.
    for (int i = 0; i < 5; ++i) relay.send(rtp_from(78));
    relay.send(R"({"notice":"offline","uid":77})");
    relay.send(R"({"notice":"accepted","channel":"room-3"})");
    ASSERT_TRUE(recorder.wait_event("accepted"));
    EXPECT_TRUE(recorder.has_event("joined 78"));
    for (const auto& event : recorder.events())
        EXPECT_TRUE(event == "accepted" || event == "joined 78" ||
                    event.rfind("microphone ", 0) == 0 || event.rfind("error ", 0) == 0)
            << event;
    EXPECT_EQ(engine->leaveChannel(), 0);
    EXPECT_EQ(relay.receive(), R"({"leave":true})");
}

// The next keyframe request for the sender's video that the engine sends the relay; invalid after
// the relay's receive limit.
velorin::conference::gst::keyframe_request keyframe_request_for(fake_relay& relay,
                                                                uint32_t sender) {
    for (std::string message = relay.receive(); !message.empty(); message = relay.receive()) {
        const auto request = velorin::conference::gst::read_keyframe_request(
            reinterpret_cast<const uint8_t*>(message.data()), message.size());
        if (request.valid && request.media == sender) return request;
    }
    return {};
}

// A participant's video that its decoder gives up on concerns that picture alone: the viewer is
// not told to leave (no error reaches the handler), the engine asks the sender for a keyframe,
// and the next pictures go to a new decoder, which gives up and asks again.
TEST(MediaEngine, AnUndecodableStreamAsksForAKeyframeAndLeavesTheViewerInTheConference) {
    const VLTest::QtMessageRecorder log;
    engine_at_fake_relay at;
    fake_relay& relay = at.relay;
    ASSERT_EQ(at.engine->joinChannel("key", "room-4", nullptr, 5), 0);
    ASSERT_FALSE(relay.receive().empty());
    relay.send(R"({"notice":"accepted","channel":"room-4"})");
    relay.send(R"({"notice":"joined","uid":78})");
    relay.send(R"({"notice":"video","uid":78,"on":true})");
    ASSERT_TRUE(at.recorder.wait_event("video 78 on"));
    const std::string view = "tile-78";
    ASSERT_EQ(at.engine->setupRemoteVideo({&view, 1, 78}), 0);
    // Key frames of 320 x 240 whose content no decoder takes, one packet each.
    const std::string keyFrame("\x10\x50\x2a\x00\x9d\x01\x2a\x40\x01\xf0\x00", 11);
    uint16_t sequence = 0;
    const auto send_broken = [&](int frames) {
        for (int i = 0; i < frames; ++i, ++sequence) {
            std::string packet = rtp_header(velorin::conference::gst::kVideoPayloadType, sequence,
                                            sequence * 6000u, 78) +
                                 keyFrame + std::string(300, char(0xa5 ^ i));
            packet[1] = char(packet[1] | 0x80);  // the frame's last packet
            relay.send(packet);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::atomic<bool> asked{false};
        std::thread keyframes([&] { asked = keyframe_request_for(relay, 78).valid; });
        send_broken(60);
        keyframes.join();
        EXPECT_TRUE(asked);
        // The pause lets the request pacing of the next decoder start afresh.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    for (const auto& event : at.recorder.events())
        EXPECT_EQ(event.rfind("error", 0), std::string::npos) << event;
    const auto messages = log.messages();
    EXPECT_GE(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& message) {
                                return message.find("remote video error") != std::string::npos;
                            }),
              2)
        << "each round's decoder gives up, and is logged";
    EXPECT_EQ(at.engine->leaveChannel(), 0);
}

// A join that finds no microphone says so; a microphone that appears afterwards (the sound
// server's default source, here its sink's monitor) is recorded from the next join on.
TEST(MediaEngine, TheMicrophoneIsLookedForAgainAtEachJoin) {
    const QByteArray previous = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent/velorin-no-sound-server");
    engine_at_fake_relay at;
    ASSERT_EQ(at.engine->joinChannel("key", "room-5", nullptr, 5), 0);
    EXPECT_TRUE(at.recorder.wait_event("microphone 3"));
    EXPECT_FALSE(at.recorder.has_event("microphone 1"));
    EXPECT_EQ(at.engine->leaveChannel(), 0);
    qputenv("PULSE_SERVER", previous);

    VLTest::SoundServer server;
    ASSERT_TRUE(server.started());
    ASSERT_EQ(at.engine->joinChannel("key", "room-5", nullptr, 5), 0);
    EXPECT_TRUE(at.recorder.wait_event("microphone 1"));
    EXPECT_EQ(at.engine->leaveChannel(), 0);
}

// The sound server's recording streams: one per microphone open.
int recording_streams() {
    return VLTest::SoundServer::pactl({"list", "source-outputs", "short"})
        .split('\n', Qt::SkipEmptyParts)
        .size();
}

// A muted microphone is closed, not merely left unsent: the sound server records nothing for it.
// Unmuting records and sends again; a join while muted leaves it closed.
TEST(MediaEngine, AMutedMicrophoneIsNotRecordedUntilUnmuted) {
    VLTest::SoundServer server;
    ASSERT_TRUE(server.started());
    media_peer a(stand_in().port(), kRed);
    ASSERT_TRUE(a.join("session-m", "room-m"));
    EXPECT_TRUE(within(10000, [] { return recording_streams() == 1; }));

    a.mute(true);
    EXPECT_TRUE(within(10000, [] { return recording_streams() == 0; }))
        << "a muted microphone is still recorded";

    const uint64_t sent = stand_in().relayCount(a.uid()).audio;
    a.mute(false);
    EXPECT_TRUE(within(10000, [] { return recording_streams() == 1; }));
    EXPECT_TRUE(within(10000, [&] { return stand_in().relayCount(a.uid()).audio > sent; }))
        << "no audio after unmuting";

    EXPECT_EQ(a.leave(), 0);
    EXPECT_TRUE(within(10000, [] { return recording_streams() == 0; }));

    media_peer b(stand_in().port(), kBlue);
    b.mute(true);
    ASSERT_TRUE(b.join("session-n", "room-m"));
    EXPECT_EQ(recording_streams(), 0) << "a join while muted opens the microphone";
    b.mute(false);
    EXPECT_TRUE(within(10000, [] { return recording_streams() == 1; }));
}

// The audio packets the relay got from that uid over a window of at least a second: per second.
double audio_rate(uint32_t uid) {
    const auto start = std::chrono::steady_clock::now();
    const uint64_t before = stand_in().relayCount(uid).audio;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const uint64_t after = stand_in().relayCount(uid).audio;
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return (after - before) / spent.count();
}

// A live microphone in silence (nothing plays into the sound server's sink, whose monitor it
// records) sends next to nothing, not fifty packets a second; a sound brings the stream back at
// once, and silence ends it again. Rates over measured windows, with generous
// bounds: a loaded machine bunches packets but does not make more of them.
TEST(MediaEngine, ASilentMicrophoneSendsAlmostNothingAndASoundIsSent) {
    VLTest::SoundServer server;
    ASSERT_TRUE(server.started());
    media_peer a(stand_in().port(), kRed);
    ASSERT_TRUE(a.join("session-q", "room-q"));
    EXPECT_TRUE(within(10000, [] { return recording_streams() == 1; }));
    // The first half second of silence goes out before the gate holds it back.
    EXPECT_TRUE(within(10000, [&] { return stand_in().relayCount(a.uid()).audio > 0; }));
    const auto silent = [&] { return audio_rate(a.uid()) <= 10; };
    EXPECT_TRUE(within(20000, silent)) << "a silent microphone sends a stream";

    const QString sine = VLTest::SoundServer::pactl(
                             {"load-module", "module-sine",
                              QString("sink=%1").arg(VLTest::SoundServer::kSink), "frequency=440"})
                             .trimmed();
    ASSERT_FALSE(sine.isEmpty());
    EXPECT_TRUE(within(20000, [&] { return audio_rate(a.uid()) >= 30; })) << "a sound is not sent";

    VLTest::SoundServer::pactl({"unload-module", sine});
    EXPECT_TRUE(within(20000, silent)) << "the stream goes on after the sound ended";
}

// The gate sends every buffer with a sample at or over the quiet peak (either sign), and silent
// ones until they lasted the hangover; the next sound opens it at once.
TEST(MediaEngine, TheSilenceGateHoldsSilenceBackAfterItsHangover) {
    using velorin::conference::gst::silence_gate;
    constexpr uint64_t kFrame = 20 * GST_MSECOND;
    constexpr int kHangoverFrames = silence_gate::kHangoverNs / kFrame;
    const auto frame = [](int16_t peak) {
        std::vector<int16_t> samples(960, 0);
        samples[480] = peak;
        return samples;
    };
    silence_gate gate;
    const auto pass = [&](int16_t peak) {
        const std::vector<int16_t> samples = frame(peak);
        return gate.pass(samples.data(), samples.size(), kFrame);
    };
    EXPECT_TRUE(pass(1000));
    for (int i = 0; i < kHangoverFrames; ++i)
        EXPECT_TRUE(pass(silence_gate::kQuietPeak - 1)) << "quiet frame " << i;
    EXPECT_FALSE(pass(0));
    EXPECT_FALSE(pass(-(silence_gate::kQuietPeak - 1)));
    EXPECT_TRUE(pass(-32768));
    EXPECT_TRUE(pass(0)) << "the hangover starts again";
    for (int i = 1; i < kHangoverFrames; ++i) pass(0);
    EXPECT_FALSE(pass(0));
    EXPECT_TRUE(pass(silence_gate::kQuietPeak));
}

// Each requester's keyframe requests are answered at most once a second, whatever the others
// ask; a table full of fresh requesters makes a new one wait until an entry is old.
TEST(MediaEngine, KeyframeRequestsAreAnsweredOncePerSecondPerRequester) {
    using velorin::conference::gst::keyframe_pacer;
    keyframe_pacer pacer;
    const struct {
        uint32_t requester;
        int64_t atMs;
        bool answered;
    } requests[] = {
        {1, 10000, true},  {1, 10001, false}, {1, 10999, false}, {2, 10500, true}, {1, 11000, true},
        {2, 11000, false}, {2, 11500, true},  {1, 11999, false}, {1, 13000, true},
    };
    for (const auto& request : requests)
        EXPECT_EQ(pacer.answer(request.requester, request.atMs), request.answered)
            << request.requester << " at " << request.atMs;

    // A flood of 250 requests a second from one requester over five seconds: five keyframes.
    keyframe_pacer flooded;
    int answered = 0;
    for (int64_t at = 0; at < 5000; at += 4) answered += flooded.answer(7, at) ? 1 : 0;
    EXPECT_EQ(answered, 5);

    keyframe_pacer full;
    for (uint32_t requester = 0; requester < keyframe_pacer::kMaxRequesters; ++requester)
        ASSERT_TRUE(full.answer(requester, 1000 + requester));
    EXPECT_FALSE(full.answer(1000, 1500));
    EXPECT_TRUE(full.answer(1000, 2000)) << "requester 0's entry is old by then";
    EXPECT_FALSE(full.answer(1000, 2500)) << "the newcomer is paced like the others";
}

// The caller sets canvases, switches the microphone and the video and changes the volume
// interval while the relay's thread announces participants, their video and their leaving, and
// the engine leaves in the middle of it.
TEST(MediaEngineConcurrency, CallerSwitchesWhileTheRelayReportsAndTheEngineLeaves) {
    engine_at_fake_relay at;
    fake_relay& relay = at.relay;
    media_peer& recorder = at.recorder;
    const std::shared_ptr<gst_media_engine>& engine = at.engine;
    engine->registerVideoRenderFactory(&recorder);
    ASSERT_EQ(engine->joinChannel("key", "room-5", nullptr, 5), 0);
    ASSERT_FALSE(relay.receive().empty());
    const auto parameters = engine->queryParameters();

    std::atomic<bool> done{false};
    std::thread caller([&] {
        std::string views[2] = {"first", "second"};
        for (unsigned i = 0; !done; ++i) {
            engine->setupRemoteVideo({&views[i % 2], 1, 10 + i % 3});
            parameters->setBool("che.audio.mute_me", i % 2 == 0);
            parameters->setBool("che.video.local.send", i % 2 == 1);
            engine->set_volume_interval(i % 2 ? 20 : 30);
        }
    });
    for (int round = 0; round < 100; ++round)
        for (unsigned uid = 10; uid < 13; ++uid) {
            relay.send(R"({"notice":"joined","uid":)" + std::to_string(uid) + "}");
            relay.send(R"({"notice":"video","uid":)" + std::to_string(uid) + R"(,"on":true})");
            relay.send(R"({"notice":"offline","uid":)" + std::to_string(uid) + "}");
        }
    EXPECT_TRUE(recorder.wait_event("joined 10"));
    EXPECT_EQ(engine->leaveChannel(), 0);
    done = true;
    caller.join();
    EXPECT_TRUE(recorder.has_event("left"));
}

// The thread count once it stayed the same for a second: pooled threads of earlier work end.
int settled_threads() {
    int count = VLTest::entriesOf("/proc/self/task"), same = 0;
    for (int polls = 0; polls < 100 && same < 5; ++polls) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const int now = VLTest::entriesOf("/proc/self/task");
        same = now == count ? same + 1 : 0;
        count = now;
    }
    return count;
}

// A packet of Opus's payload type from the sender.
std::string audio_from(uint32_t ssrc) {
    std::string packet = rtp_from(ssrc);
    packet[1] = char(velorin::conference::gst::kAudioPayloadType);
    return packet;
}

// Sends the datagrams a hundred at a time, each hundred behind the last fully taken in: the
// engine answers a marker's acceptance with one more report of it, after every datagram before.
void send_paced(engine_at_fake_relay& at, const std::vector<std::string>& datagrams) {
    const auto acceptances = [&] {
        const auto events = at.recorder.events();
        return std::count(events.begin(), events.end(), std::string("accepted"));
    };
    size_t sent = 0;
    do {
        for (size_t end = std::min(sent + 100, datagrams.size()); sent < end; ++sent)
            at.relay.send(datagrams[sent]);
        const auto before = acceptances();
        at.relay.send(R"({"notice":"accepted","channel":"room"})");
        ASSERT_TRUE(within(30000, [&] { return acceptances() > before; }));
    } while (sent < datagrams.size());
}

// Participants the relay announces cost nothing until they send, and however many send, what
// they send makes no more decoders than the caps allow.
TEST(MediaEngine, ANoticeFloodCostsNoThreadAndDecodersStayCapped) {
    using velorin::conference::gst::remote_audio_mix;
    using velorin::conference::gst::remote_participants;
    engine_at_fake_relay at;
    at.engine->registerVideoRenderFactory(&at.recorder);
    ASSERT_EQ(at.engine->joinChannel("key", "room", nullptr, 5), 0);
    ASSERT_FALSE(at.relay.receive().empty());
    send_paced(at, {});
    const int idle = settled_threads();

    std::vector<std::string> notices;
    for (uint32_t uid = 100; uid < 10100; ++uid)
        notices.push_back(R"({"notice":"joined","uid":)" + std::to_string(uid) + "}");
    send_paced(at, notices);
    EXPECT_EQ(at.engine->decoders().videos, 0u);
    EXPECT_EQ(at.engine->decoders().heard, 0u);
    // Threads other work of the process started meanwhile end in their time; a thread per
    // participant would stay.
    int threads = 0;
    EXPECT_TRUE(within(30000,
                       [&] {
                           threads = VLTest::entriesOf("/proc/self/task");
                           return threads <= idle;
                       }))
        << "threads for participants that send nothing: " << threads << " against " << idle;
    const auto events = at.recorder.events();
    EXPECT_EQ(
        std::count_if(events.begin(), events.end(),
                      [](const std::string& event) { return event.rfind("joined ", 0) == 0; }),
        static_cast<long>(remote_participants::kMaxParticipants));

    // Every announced participant shown, with its video on, sending sound and pictures: first a
    // few more than the caps, then all of them. Decoders are made as the packets are taken in,
    // and each costs threads: the caps bound them.
    std::vector<std::string> views;
    for (uint32_t uid = 100; uid < 100 + remote_participants::kMaxParticipants; ++uid)
        views.push_back("view-" + std::to_string(uid));
    const auto send_from = [&](size_t from, size_t to) {
        std::vector<std::string> media;
        for (uint32_t uid = from; uid < to; ++uid) {
            at.engine->setupRemoteVideo({&views[uid - 100], 1, uid});
            media.push_back(R"({"notice":"video","uid":)" + std::to_string(uid) + R"(,"on":true})");
            media.push_back(audio_from(uid));
            media.push_back(rtp_from(uid));
        }
        send_paced(at, media);
    };
    size_t senders = 0;
    for (const size_t more :
         {remote_participants::kMaxShownVideos + 4, remote_participants::kMaxParticipants}) {
        send_from(100 + senders, 100 + more);
        senders = more;
        EXPECT_EQ(at.engine->decoders().videos, remote_participants::kMaxShownVideos) << senders;
        EXPECT_EQ(at.engine->decoders().heard, remote_audio_mix::kMaxHeard) << senders;
    }
    EXPECT_EQ(at.engine->leaveChannel(), 0);
}

// A receiver whose keyframe was lost on the way skips to the next one and asks the sender for
// it at once: the relay passes its request on, and the pictures come back.
TEST(MediaEngine, AReceiverThatLostAKeyframeAsksForOneAndShowsPicturesAgain) {
    media_peer sender(stand_in().port(), kRed), receiver(stand_in().port(), kBlue);
    ASSERT_TRUE(sender.join("session-key-a", "room-key"));
    ASSERT_TRUE(receiver.join("session-key-b", "room-key"));
    ASSERT_EQ(sender.start_camera(), 0);
    ASSERT_TRUE(within(10000, [&] { return receiver.pictures_of(sender.uid()) > 0; }));
    const auto asked = stand_in().relayMember(receiver.uid()).value("keyframeRequests", 0);
    const auto dropped =
        stand_in().relayMember(sender.uid()).value("keyframeDroppedAt", int64_t(0));
    stand_in().command({{"cmd", "relayDropKeyframe"}, {"uid", sender.uid()}});
    // The next keyframe comes within the sender's longest run without one.
    ASSERT_TRUE(within(10000, [&] {
        return stand_in().relayMember(sender.uid()).value("keyframeDroppedAt", int64_t(0)) !=
               dropped;
    }));
    const int shown = receiver.pictures_of(sender.uid());
    EXPECT_TRUE(within(10000, [&] { return receiver.pictures_of(sender.uid()) > shown; }));
    // The request may reach the relay after the pictures it brought back: waited for, not read.
    EXPECT_TRUE(within(10000, [&] {
        return stand_in().relayMember(receiver.uid()).value("keyframeRequests", 0) > asked;
    }));
}

// A shared window or screen keeps its aspect, at its own size up to the screen profile's.
TEST(MediaEngine, AScreenIsSentAtItsOwnAspectWithinTheProfile) {
    media_peer sender(stand_in().port(), kRed), receiver(stand_in().port(), kBlue);
    ASSERT_TRUE(sender.join("session-aspect-a", "room-aspect"));
    ASSERT_TRUE(receiver.join("session-aspect-b", "room-aspect"));
    QWidget wide;
    wide.setFixedSize(400, 100);
    wide.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wide));
    const QSize screen = wide.screen()->size();
    const double fit = std::min({1.0, 1280.0 / screen.width(), 720.0 / screen.height()});
    const struct {
        unsigned long window;
        std::pair<int, int> size;
    } cases[] = {
        {wide.winId(), {400, 100}},
        {0, {int(screen.width() * fit) & ~1, int(screen.height() * fit) & ~1}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(sender.start_screen(c.window), 0);
        EXPECT_TRUE(within(10000, [&] { return receiver.size_of(sender.uid()) == c.size; }))
            << c.window << ": " << receiver.size_of(sender.uid()).first << "x"
            << receiver.size_of(sender.uid()).second;
    }
}

// A window that shows new noise every frame: a picture no encoder can make smaller than its
// bitrate lets it.
class noise_window : public QWidget {
public:
    noise_window() {
        setFixedSize(320, 240);
        startTimer(40);
    }

protected:
    void timerEvent(QTimerEvent*) override { update(); }
    void paintEvent(QPaintEvent*) override {
        QImage noise(size(), QImage::Format_RGB32);
        for (int y = 0; y < noise.height(); ++y) {
            auto* row = reinterpret_cast<uint32_t*>(noise.scanLine(y));
            for (int x = 0; x < noise.width(); ++x) row[x] = m_random();
        }
        QPainter(this).drawImage(0, 0, noise);
    }

private:
    std::mt19937 m_random{7};
};

// The bitrate asked for reaches the encoder: a noisy window shared at a twentieth of the bitrate
// sends far fewer bytes per picture. Counted per picture shown, not per second, so that a loaded
// machine that encodes fewer pictures changes nothing; the rate itself is a benchmark's figure.
TEST(MediaEngine, AScreenShareIsEncodedAtTheBitrateAskedFor) {
    media_peer sender(stand_in().port(), kRed), receiver(stand_in().port(), kBlue);
    ASSERT_TRUE(sender.join("session-rate-a", "room-rate"));
    ASSERT_TRUE(receiver.join("session-rate-b", "room-rate"));
    noise_window noise;
    noise.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&noise));
    const auto bytes_sent = [&] {
        return stand_in().relayMember(sender.uid()).value("videoBytes", uint64_t(0));
    };
    const auto shown = [&] { return receiver.pictures_of(sender.uid()); };
    // The noise goes on changing meanwhile: the window's timer runs in this event loop.
    const auto more_shown = [&](int pictures) {
        const int target = shown() + pictures;
        return QTest::qWaitFor([&] { return shown() >= target; }, 60000);
    };
    // The first pictures at a new bitrate may still be the old one's.
    const auto bytes_per_picture = [&](int bitrate) -> double {
        sender.engine().setupLocalVideo({&kLocalView, 1, 0});
        sender.engine().setVideoProfile(50, false);
        EXPECT_EQ(sender.engine().startScreenCapture(long(noise.winId()), 5, nullptr, bitrate), 0);
        if (!more_shown(3)) return -1;
        const uint64_t before = bytes_sent();
        const int first = shown();
        if (!more_shown(10)) return -1;
        return double(bytes_sent() - before) / (shown() - first);
    };
    const double low = bytes_per_picture(100000);
    const double high = bytes_per_picture(2000000);
    ASSERT_GT(low, 0) << "no pictures at 100 kbps";
    ASSERT_GT(high, 0) << "no pictures at 2 Mbps";
    EXPECT_GT(high, 3 * low) << "bytes per picture at 100 kbps: " << low << ", at 2 Mbps: " << high;
}

// The others' sound plays through an echo probe that a microphone's echo canceller finds by its
// name: each mix has a probe of its own.
TEST(MediaEngine, TheOthersAreMixedThroughAnEchoProbeTheCancellerFinds) {
    using velorin::conference::gst::gst_pipeline;
    velorin::conference::gst::remote_audio_mix first([](int, const std::string&) {}),
        second([](int, const std::string&) {});
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(second.start());
    ASSERT_FALSE(first.echo_probe().empty());
    EXPECT_NE(first.echo_probe(), second.echo_probe());
    gst_pipeline microphone;
    std::atomic<int> errors{0};
    microphone.on_error([&](int, const std::string&) { ++errors; });
    ASSERT_TRUE(microphone.build(
        ("audiotestsrc is-live=true ! audioconvert ! audioresample ! "
         "audio/x-raw,format=S16LE,rate=48000,channels=1 ! webrtcdsp echo-cancel=true probe=" +
         first.echo_probe() + " ! fakesink")
            .c_str(),
        "test microphone"));
    // Without its probe the canceller would not start.
    EXPECT_TRUE(microphone.start());
    QTest::qWait(300);
    EXPECT_EQ(errors, 0);
}

// An Opus packet of the sender whose one frame is empty, which a decoder takes as a lost one.
std::string opus_from(uint32_t ssrc, uint16_t sequence) {
    const uint32_t timestamp = sequence * 960u;
    return rtp_header(velorin::conference::gst::kAudioPayloadType, sequence, timestamp, ssrc) +
           char(0xf8);
}

// GStreamer's criticals while it lives, still logged.
class gstreamer_criticals {
public:
    gstreamer_criticals()
        : m_handler(g_log_set_handler("GStreamer", G_LOG_LEVEL_CRITICAL, &counted, this)) {}
    ~gstreamer_criticals() { g_log_remove_handler("GStreamer", m_handler); }
    int count() const { return m_count; }

private:
    static void counted(const gchar* domain, GLogLevelFlags level, const gchar* message,
                        gpointer self) {
        ++static_cast<gstreamer_criticals*>(self)->m_count;
        g_log_default_handler(domain, level, message, nullptr);
    }

    std::atomic<int> m_count{0};
    const guint m_handler;
};

// A speaker that goes while the mix still waits for its first sound: releasing its pad lets the
// output start playing on a thread of its own, which must not start the speaker again as it is
// removed (it would be dropped playing, its threads running on). Held for every time around the
// output's start, whatever the machine's load puts it at.
TEST(MediaEngine, ASpeakerThatGoesAsTheMixStartsToPlayIsDroppedStopped) {
    const gstreamer_criticals criticals;
    for (int heldMs = 0; heldMs <= 200; heldMs += 8) {
        velorin::conference::gst::remote_audio_mix mix([](int, const std::string&) {});
        ASSERT_TRUE(mix.start());
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(heldMs);
        uint16_t sequence = 0;
        do {
            const std::string packet = opus_from(7, sequence++);
            mix.push(7, reinterpret_cast<const uint8_t*>(packet.data()), packet.size());
            std::this_thread::sleep_for(std::chrono::milliseconds(8));
        } while (std::chrono::steady_clock::now() < until);
        mix.remove(7);
    }
    EXPECT_EQ(criticals.count(), 0);
}

// A key frame's first packet declares the picture's size, which the engine reads before any
// decoder makes room for it; every other packet declares none.
TEST(MediaEngine, TheSizeOfAKeyFrameIsReadFromItsFirstPacketOnly) {
    using velorin::conference::gst::read_vp8_key_frame_size;
    // RTP header (version 2, payload type 96, sender 7), then what follows it.
    const std::string header("\x80\x60\x00\x01\x00\x00\x00\x01\x00\x00\x00\x07", 12);
    // Frame tag of a key frame, start code, 640 x 480 (the scale bits set on the width).
    const std::string key_frame("\x50\x2a\x00\x9d\x01\x2a\x80\xc2\xe0\x01", 10);
    const struct {
        const char* name;
        std::string packet;
        int width, height;  // 0: no size read
    } cases[] = {
        {"plain", header + "\x10" + key_frame, 640, 480},
        {"descriptor with picture id, TL0PICIDX and TID",
         header + std::string("\x90\xe0\x81\x23\x05\x40", 6) + key_frame, 640, 480},
        {"two contributing sources and a header extension",
         std::string("\x92", 1) + header.substr(1) + std::string(8, '\0') +
             std::string("\xbe\xde\x00\x01\x00\x00\x00\x00", 8) + "\x10" + key_frame,
         640, 480},
        {"largest declarable",
         header + "\x10" + std::string("\x50\x2a\x00\x9d\x01\x2a\xff\x3f\xff\x3f", 10), 16383,
         16383},
        {"inter frame",
         header + "\x10" + std::string("\x51\x2a\x00\x9d\x01\x2a\x80\x02\xe0\x01", 10), 0, 0},
        {"continuation of a frame", header + std::string("\x00", 1) + key_frame, 0, 0},
        {"second partition", header + "\x11" + key_frame, 0, 0},
        {"no start code",
         header + "\x10" + std::string("\x50\x2a\x00\x9d\x01\x2b\x80\x02\xe0\x01", 10), 0, 0},
        {"cut short", header + "\x10" + key_frame.substr(0, 9), 0, 0},
        {"extension longer than the packet",
         std::string("\x90", 1) + header.substr(1) + std::string("\xbe\xde\xff\xff", 4), 0, 0},
        {"no RTP", "\x10" + key_frame, 0, 0},
    };
    for (const auto& c : cases) {
        const auto size = read_vp8_key_frame_size(reinterpret_cast<const uint8_t*>(c.packet.data()),
                                                  c.packet.size());
        EXPECT_EQ(size ? size->width : 0, c.width) << c.name;
        EXPECT_EQ(size ? size->height : 0, c.height) << c.name;
    }
}

// A key frame that declares more than a 4K picture never reaches the decoder, which would make
// room for it; its sender is logged once, however many it sends.
TEST(MediaEngine, KeyFramesLargerThanA4KPictureAreDroppedAndTheirSenderLoggedOnce) {
    const auto key_frame_of = [](int width, int height) {
        const std::string header("\x80\x60\x00\x01\x00\x00\x00\x01\x00\x00\x00\x07\x10", 13);
        return header + std::string("\x50\x2a\x00\x9d\x01\x2a", 6) + char(width & 0xff) +
               char(width >> 8) + char(height & 0xff) + char(height >> 8) + std::string(20, '\0');
    };
    const struct {
        int width, height;
        bool refused;
    } cases[] = {
        {3840, 2160, false}, {2160, 3840, false}, {4096, 2025, false},
        {3841, 2160, true},  {4096, 2160, true},  {16383, 16383, true},
    };
    for (const auto& c : cases) {
        VLTest::QtMessageRecorder log;
        velorin::conference::gst::remote_video video([](const auto&) {}, [](int, int) {}, [] {});
        const std::string packet = key_frame_of(c.width, c.height);
        for (int i = 0; i < 3; ++i)
            video.push(reinterpret_cast<const uint8_t*>(packet.data()), packet.size());
        const auto messages = log.messages();
        const auto refusals = std::count_if(messages.begin(), messages.end(), [](const auto& m) {
            return m.find("are refused") != std::string::npos;
        });
        EXPECT_EQ(refusals, c.refused ? 1 : 0) << c.width << " x " << c.height;
    }
}

TEST(MediaEngine, ParametersTakeJsonObjectsAndIgnoreKeysTheyDoNotKnow) {
    auto engine =
        std::make_shared<gst_media_engine>(std::make_shared<relay_address>(), media_test_sources{});
    const auto parameters = engine->queryParameters();
    struct {
        const char* text;
        int result;
    } const cases[] = {
        {R"({"rtc.audio.mute_me":true,"che.audio.mute_me":true})", 0},
        {R"({"rtc.dual_stream_mode":false,"che.video.enableLowBitRateStream":0})", 0},
        {R"({"rtc.audio.mute_me":"yes"})", -2},
        {"not json", -2},
        {"[true]", -2},
    };
    for (const auto& each : cases)
        EXPECT_EQ(parameters->setParameters(each.text), each.result) << each.text;
    EXPECT_EQ(
        parameters->setObject("che.audio.volume_indication", R"({"interval":200,"smooth":3})"), 0);
    EXPECT_EQ(parameters->setObject("che.audio.volume_indication", R"({"interval":"often"})"), -2);
    EXPECT_EQ(parameters->setInt("rtc.video.set_remote_default_video_stream_type", 0), 0);
    EXPECT_EQ(parameters->setBool("rtc.video.mute_peers", false), 0);
    // Without a relay known the engine cannot join; nothing else happens.
    EXPECT_NE(engine->joinChannel("key", "room", nullptr, 1), 0);
    EXPECT_EQ(engine->leaveChannel(), 0);
}

TEST(MediaEngine, MissingElementsAndFailingPipelinesAreReportedNotFatal) {
    velorin::conference::gst::gst_pipeline missing;
    EXPECT_FALSE(missing.build("videotestsrc ! nosuchelement ! fakesink", "test"));
    EXPECT_FALSE(missing.start());

    velorin::conference::gst::gst_pipeline failing;
    std::atomic<int> errors{0};
    failing.on_error([&](int, const std::string&) { ++errors; });
    ASSERT_TRUE(failing.build("videotestsrc ! capsfilter name=size ! fakesink", "test"));
    // Caps the source cannot meet: it fails to negotiate once it runs.
    GstElement* size = failing.element("size");
    GstCaps* impossible = gst_caps_from_string("video/x-raw,format=I420,width=0,height=0");
    g_object_set(size, "caps", impossible, nullptr);
    gst_caps_unref(impossible);
    gst_object_unref(size);
    failing.start();
    EXPECT_TRUE(within(5000, [&] { return errors > 0; }));
    failing.stop();

    // A window that is gone is not shared (the grabber would take the whole screen instead).
    auto engine =
        std::make_shared<gst_media_engine>(std::make_shared<relay_address>(), media_test_sources{});
    EXPECT_NE(engine->startScreenCapture(0x7ffffff0, 5, nullptr, 1024000), 0);
    EXPECT_EQ(engine->stopScreenCapture(), 0);
}

TEST(MediaEngine, ProgramsStackMakesTheEngineAndTheSignallingClient) {
    velorin::conference::gst::gst_media_stack stack;
    EXPECT_NE(stack.createEngine(), nullptr);
    EXPECT_NE(stack.createSignalling(std::string(32, 'a')), nullptr);
}

}  // namespace
