#include "platform/speaker.h"

#include "platform/pulse_connection.h"

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace mardusk::velorin::util {

namespace {

// The sink's mute flag, not its volume: the user's volume is never touched, and a sink left
// muted by a run that ended early is unmuted by the next one. The default sink may change while
// it is muted (a headset plugged in): the sinks this process muted are remembered by name and
// given back themselves, whichever sink is the default by then.
class pulse_speaker : public speaker_volume {
public:
    long set_muted(bool mute) override {
        std::lock_guard<std::mutex> hold(m_lock);
        pulse_connection server;
        std::string sink;
        bool muted = false;
        if (!server.read_default_sink(sink, muted)) return server.error();
        if (mute || muted) {
            if (!server.set_sink_muted(sink, mute)) return server.error();
            if (mute) m_mutedHere.insert(sink);
        }
        if (!mute) {
            m_mutedHere.erase(sink);
            give_back_muted();
        }
        return 0;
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
        give_back_muted();
    }

    bool wait_for_change(std::chrono::milliseconds limit) override {
        if (!m_watch || m_watch->error()) m_watch = std::make_unique<pulse_connection>();
        if (m_watch->error()) {
            std::this_thread::sleep_for(limit);
            return false;
        }
        return m_watch->wait_for_change(limit);
    }

private:
    // A sink that went away meanwhile has nothing to give back: it is forgotten all the same.
    // Each on a connection of its own, which such a failure ends.
    void give_back_muted() {
        for (const auto& sink : m_mutedHere) pulse_connection().set_sink_muted(sink, false);
        m_mutedHere.clear();
    }

    std::mutex m_lock;
    // The sinks this process muted and has not unmuted since.
    std::set<std::string> m_mutedHere;
    // The connection that watches the server's changes: only the thread that waits uses it.
    std::unique_ptr<pulse_connection> m_watch;
};

}  // namespace

speaker_volume& platform_speaker() {
    // Never destroyed, as the switch that uses it: a switch left running at exit still waits on
    // its connection while the statics go.
    static auto* const speaker = new pulse_speaker;
    return *speaker;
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
