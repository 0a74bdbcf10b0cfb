#include "app/app_fixture.h"
#include "app/fake_relay.h"
#include "app/media_peer.h"
#include "conference/gst/gst_media_engine.h"
#include "conference/gst/gst_media_stack.h"
#include "conference/gst/gst_pipeline.h"
#include "conference/gst/relay_address.h"
#include "conference/gst/rtp_packet.h"
#include "conference/media/media_parameters.h"
#include "conference/media/signalling_client.h"
#include "support/stand_in.h"

#include <gst/gst.h>

#include <QProcess>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using velorin::conference::gst::gst_media_engine;
using velorin::conference::gst::relay_address;
using VLTest::mean_colour;
using VLTest::media_peer;

constexpr uint32_t kRed = 0xff0000;
constexpr uint32_t kBlue = 0x0000ff;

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

// The relay's count of a member's packets: {audio, video}, or nothing when it never joined.
std::optional<std::pair<uint64_t, uint64_t>> relayed(uint32_t uid, bool* present = nullptr) {
    const nlohmann::json counts = stand_in().command({{"cmd", "relayCounts"}});
    for (const auto& member : counts["members"])
        if (member["uid"] == uid) {
            if (present) *present = member["present"];
            return std::make_pair(member["audio"].get<uint64_t>(), member["video"].get<uint64_t>());
        }
    return std::nullopt;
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

// The other participant, in a process of its own, answering one command per line.
class remote_peer {
public:
    remote_peer(const std::string& account, const std::string& channel, uint32_t colour) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%06x", colour);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setReadChannel(QProcess::StandardOutput);
        m_process.start(QString::fromStdString(VLTest::builtProgram("tests/media_peer")),
                        {QString::number(stand_in().port()), QString::fromStdString(account),
                         QString::fromStdString(channel), hex});
    }
    ~remote_peer() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(20000)) m_process.kill();
        m_process.waitForFinished(5000);
    }

    bool ready() {
        const std::string uid = line_starting("uid ");
        m_uid = uid.empty() ? 0 : static_cast<uint32_t>(std::stoul(uid.substr(4)));
        return m_uid != 0 && !line_starting("ready").empty();
    }
    uint32_t uid() const { return m_uid; }
    // Ends the process at once, as a crash would: it neither leaves nor logs out.
    void kill() {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // The answer line to the command; empty when none came.
    std::string ask(const std::string& command, const std::string& answerStart) {
        m_process.write((command + "\n").c_str());
        return line_starting(answerStart);
    }
    std::optional<mean_colour> colour_of(uint32_t uid) {
        const std::string answer = ask("colour " + std::to_string(uid), "colour ");
        mean_colour colour;
        if (std::sscanf(answer.c_str(), "colour %d %d %d", &colour.red, &colour.green,
                        &colour.blue) != 3)
            return std::nullopt;
        return colour;
    }
    int volume() {
        const std::string answer = ask("volume", "volume ");
        return answer.empty() ? -1 : std::atoi(answer.c_str() + 7);
    }

private:
    // The next output line with that start (others pass by); empty after 20 s.
    std::string line_starting(const std::string& start) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            while (m_process.canReadLine()) {
                const std::string line = m_process.readLine().trimmed().toStdString();
                if (line.rfind(start, 0) == 0) return line;
            }
            m_process.waitForReadyRead(200);
        }
        return std::string();
    }

    QProcess m_process;
    uint32_t m_uid = 0;
};

TEST(MediaEngine, TwoProcessesSeeAndHearEachOtherUntilOneMutesAndLeaves) {
    remote_peer a("session-a", "room-1", kRed);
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
    const auto muted = relayed(a.uid());
    ASSERT_TRUE(muted);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(relayed(a.uid())->first, muted->first) << "audio from a muted participant";
    EXPECT_GT(relayed(a.uid())->second, muted->second) << "its video goes on";
    EXPECT_TRUE(within(3000, [&] { return b.total_volume() >= 0 && b.total_volume() < 50; }));

    a.ask("leave", "left");
    EXPECT_TRUE(b.wait_event("offline " + std::to_string(a.uid())));
    EXPECT_TRUE(b.wait_event("member left session-a " + std::to_string(a.uid())));
    bool present = true;
    const auto gone = relayed(a.uid(), &present);
    EXPECT_FALSE(present);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(relayed(a.uid()), gone) << "packets from a participant that left";
}

TEST(MediaEngine, AParticipantWhoseProgramEndsGoesOfflineForTheOthers) {
    remote_peer a("session-f", "room-6", kRed);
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
    EXPECT_FALSE(relayed(peer.uid()));
}

// An engine with the recorder as its handler, whose relay is a fake one.
struct engine_at_fake_relay {
    engine_at_fake_relay() : recorder(stand_in().port(), kRed) {
        auto address = std::make_shared<relay_address>();
        address->set("127.0.0.1", relay.port());
        engine = std::make_shared<gst_media_engine>(address, std::nullopt);
        engine->initialize({&recorder, std::string(32, 'a')});
    }

    VLTest::fake_relay relay;
    media_peer recorder;
    std::shared_ptr<gst_media_engine> engine;
};

// A packet of VP8's payload type from the sender, carrying no picture a decoder could take.
std::string rtp_from(uint32_t ssrc) {
    std::string packet = {
        char(0x80), char(velorin::conference::gst::kVideoPayloadType), 0, 1, 0, 0, 0, 1};
    for (int shift = 24; shift >= 0; shift -= 8) packet += char((ssrc >> shift) & 0xff);
    return packet + std::string(40, char(0x5a));
}

TEST(MediaEngine, RelayMessagesThatMakeNoSenseAreDroppedAndOnlyAnnouncedSendersAreHeard) {
    engine_at_fake_relay at;
    VLTest::fake_relay& relay = at.relay;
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
    // Undecodable video of an announced sender: reported, never fatal.
    for (int i = 0; i < 5; ++i) relay.send(rtp_from(78));
    relay.send(R"({"notice":"offline","uid":77})");
    relay.send(R"({"notice":"accepted","channel":"room-3"})");
    ASSERT_TRUE(recorder.wait_event("accepted"));
    EXPECT_TRUE(recorder.has_event("joined 78"));
    for (const auto& event : recorder.events())
        EXPECT_TRUE(event == "accepted" || event == "joined 78" || event.rfind("error ", 0) == 0)
            << event;
    EXPECT_EQ(engine->leaveChannel(), 0);
    EXPECT_EQ(relay.receive(), R"({"leave":true})");
}

// The caller sets canvases, switches the microphone and the video and changes the volume
// interval while the relay's thread announces participants, their video and their leaving, and
// the engine leaves in the middle of it.
TEST(MediaEngineConcurrency, CallerSwitchesWhileTheRelayReportsAndTheEngineLeaves) {
    engine_at_fake_relay at;
    VLTest::fake_relay& relay = at.relay;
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

TEST(MediaEngine, ParametersTakeJsonObjectsAndIgnoreKeysTheyDoNotKnow) {
    auto engine =
        std::make_shared<gst_media_engine>(std::make_shared<relay_address>(), std::nullopt);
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
        std::make_shared<gst_media_engine>(std::make_shared<relay_address>(), std::nullopt);
    EXPECT_NE(engine->startScreenCapture(0x7ffffff0, 5, nullptr, 1024000), 0);
    EXPECT_EQ(engine->stopScreenCapture(), 0);
}

TEST(MediaEngine, ProgramsStackMakesTheEngineAndTheSignallingClient) {
    velorin::conference::gst::gst_media_stack stack;
    EXPECT_NE(stack.createEngine(), nullptr);
    EXPECT_NE(stack.createSignalling(std::string(32, 'a')), nullptr);
}

}  // namespace
