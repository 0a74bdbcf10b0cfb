#include "platform/speaker.h"

#include "platform/pulse_connection.h"

#include <mutex>
#include <string>

namespace mardusk::velorin::util {

namespace {

// The sink's mute flag, not its volume: the user's volume is never touched, and a sink left
// muted by a run that ended early is unmuted by the next one.
class pulse_speaker : public speaker_volume {
public:
    long set_muted(bool mute) override {
        std::lock_guard<std::mutex> hold(m_lock);
        return switch_default_sink(mute);
    }

    bool is_muted() override {
        pulse_connection server;
        std::string sink;
        bool muted = false;
        if (!server.read_default_sink(sink, muted)) throw speaker_unavailable();
        return muted;
    }

    void give_back() override {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_mutedHere) switch_default_sink(false);
    }

private:
    long switch_default_sink(bool mute) {
        pulse_connection server;
        std::string sink;
        bool muted = false;
        if (!server.read_default_sink(sink, muted)) return server.error();
        if (!server.set_sink_muted(sink, mute)) return server.error();
        m_mutedHere = mute;
        return 0;
    }

    std::mutex m_lock;
    // This process muted the speaker and has not unmuted it since.
    bool m_mutedHere = false;
};

}  // namespace

speaker_volume& platform_speaker() {
    static pulse_speaker speaker;
    return speaker;
}

long set_speaker_muted(bool mute) {
    return platform_speaker().set_muted(mute);
}

bool is_speaker_muted() {
    return platform_speaker().is_muted();
}

void give_speaker_back() {
    platform_speaker().give_back();
}

}  // namespace mardusk::velorin::util
