// The conference's media through the stand-in's relay on a lossy network: two engines of this
// process at one stand-in, one sending a moving picture (a window of 320 x 240 shared at 15
// frames a second and 400 kbps, as a camera sends) and its test tone, the other receiving, while
// the relay loses each packet at random with the rate given and delays each by up to 50 ms (a
// seeded rule, so reordering too). Per rate:
//   frames_per_s   the pictures the receiver shows per second, over 10 s;
//   video_kbps     the shared picture's bitrate at the relay over the same 10 s, beside
//                  asked_kbps, the bitrate asked for;
//   clean_ms       from the loss of a keyframe to the receiver's next picture decoded after it,
//                  the median of 5 losses;
//   audio_played   the share of the sender's 20 ms audio packets the receiver played as they
//                  were sent; audio_concealed those it filled in for lost ones, audio_late those
//                  that came too late for the jitter buffer (all over the same 10 s).
// Runs under xvfb-run -a: the picture is shared from the screen.
#include "app/media_peer.h"
#include "conference/gst/gst_media_engine.h"
#include "conference/gst/remote_video.h"
#include "support/stand_in.h"

#include <QPainter>
#include <QTest>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

constexpr int kJitterMs = 50;
constexpr int kMeasuredSeconds = 10;
constexpr int kKeyframeLosses = 5;
constexpr auto kAfterLoss = std::chrono::seconds(3);
using VLTest::kBlue;
using VLTest::kRed;

// A ball crossing a gradient: every picture differs from the one before.
class moving_picture : public QWidget {
public:
    moving_picture() {
        setFixedSize(320, 240);
        startTimer(33);
    }

protected:
    void timerEvent(QTimerEvent*) override {
        ++m_step;
        update();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QLinearGradient shade(0, 0, width(), height());
        shade.setColorAt(0, QColor(20, 40, 90 + m_step % 100));
        shade.setColorAt(1, QColor(200, 180, 40));
        painter.fillRect(rect(), shade);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPoint(m_step * 7 % width(), 120 + (m_step * 5 % 100) - 50), 30, 30);
    }

private:
    int m_step = 0;
};

bool wait_for(const std::function<bool()>& done, int timeoutMs = 20000) {
    const auto deadline = clock_type::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (clock_type::now() > deadline) return false;
        QTest::qWait(20);
    }
    return true;
}

// From the loss to the first picture shown after it that cannot be one of the pictures before the
// keyframe still on their way (those come within the jitter buffer's delay and the network's
// jitter); -1 when none came within the window.
double clean_after_ms(const std::vector<clock_type::time_point>& shown,
                      clock_type::time_point lost) {
    const auto stale = lost + std::chrono::milliseconds(
                                  velorin::conference::gst::remote_video::kJitterMs + kJitterMs);
    for (const auto& at : shown)
        if (at > stale && at <= lost + kAfterLoss)
            return std::chrono::duration<double, std::milli>(at - lost).count();
    return -1;
}

void ConferenceUnderLoss(benchmark::State& state) {
    const int lossPercent = static_cast<int>(state.range(0));
    VLTest::StandIn relay;
    VLTest::media_peer sender(relay.port(), kRed), receiver(relay.port(), kBlue);
    if (!sender.join("session-sender", "room-loss") ||
        !receiver.join("session-receiver", "room-loss")) {
        state.SkipWithError("no channel");
        return;
    }
    relay.command({{"cmd", "relayFaults"},
                   {"seed", lossPercent + 1},
                   {"loss", lossPercent / 100.0},
                   {"jitterMs", kJitterMs}});
    moving_picture picture;
    picture.show();
    if (!QTest::qWaitForWindowExposed(&picture)) {
        state.SkipWithError("no screen");
        return;
    }
    const std::string local = "local";
    sender.engine().setupLocalVideo({&local, 1, 0});
    sender.engine().setVideoProfile(50, false);
    constexpr int kAskedBitrate = 400000;
    sender.engine().startScreenCapture(static_cast<long>(picture.winId()), 15, nullptr,
                                       kAskedBitrate);
    const uint32_t from = sender.uid();
    if (!wait_for([&] { return receiver.pictures_of(from) > 30; })) {
        state.SkipWithError("no pictures");
        return;
    }
    for (auto _ : state) {
        const int picturesBefore = receiver.pictures_of(from);
        const auto audioBefore = receiver.engine().receive_counts(from).audio;
        const auto videoBytes = [&] {
            return relay.relayMember(from).value("videoBytes", uint64_t(0));
        };
        const uint64_t videoBefore = videoBytes();
        QTest::qWait(kMeasuredSeconds * 1000);
        const auto audio = receiver.engine().receive_counts(from).audio;
        state.counters["frames_per_s"] =
            double(receiver.pictures_of(from) - picturesBefore) / kMeasuredSeconds;
        // The shared screen's bitrate as it reached the relay, beside the one asked for.
        state.counters["video_kbps"] =
            double(videoBytes() - videoBefore) * 8 / 1000 / kMeasuredSeconds;
        state.counters["asked_kbps"] = kAskedBitrate / 1000.0;
        const double played = double(audio.played - audioBefore.played);
        const double concealed = double(audio.lost - audioBefore.lost);
        const double late = double(audio.late - audioBefore.late);
        const double sent = std::max(1.0, played + concealed + late);
        state.counters["audio_played"] = played / sent;
        state.counters["audio_concealed"] = concealed / sent;
        state.counters["audio_late"] = late / sent;

        std::vector<double> clean;
        for (int i = 0; i < kKeyframeLosses; ++i) {
            const int64_t before = relay.relayMember(from).value("keyframeDroppedAt", int64_t(0));
            relay.command({{"cmd", "relayDropKeyframe"}, {"uid", from}});
            int64_t droppedAt = before;
            if (!wait_for([&] {
                    droppedAt = relay.relayMember(from).value("keyframeDroppedAt", int64_t(0));
                    return droppedAt != before;
                }))
                break;
            const clock_type::time_point lost{std::chrono::nanoseconds(droppedAt)};
            QTest::qWait(std::chrono::duration_cast<std::chrono::milliseconds>(kAfterLoss).count());
            clean.push_back(clean_after_ms(receiver.picture_times(from), lost));
        }
        std::sort(clean.begin(), clean.end());
        state.counters["clean_ms"] = clean.empty() ? -1 : clean[clean.size() / 2];
        state.counters["keyframes_lost"] = double(clean.size());
    }
    state.counters["relay_lost"] = double(relay.relayMember(from).value("lost", 0));
}
BENCHMARK(ConferenceUnderLoss)
    ->ArgName("loss_percent")
    ->Arg(0)
    ->Arg(2)
    ->Arg(10)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
