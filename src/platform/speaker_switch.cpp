/*
 * Keeps blocking speaker calls off the caller's thread with two threads that share request flags
 * under m_lock. refresh and set_muted record a request and wake run_calls, which makes the calls
 * and posts the result as a queued signal; watch waits for changes and requests a read in the same
 * way. The first request starts both threads, and stop joins them.
 */
#include "platform/speaker_switch.h"

#include <utility>

namespace mardusk::velorin::util {

speaker_switch::speaker_switch(speaker_volume& speaker, QObject* parent)
    : QObject(parent), m_speaker(speaker) {}

speaker_switch::~speaker_switch() {
    stop();
}

void speaker_switch::start_locked() {
    // The caller holds m_lock. Both threads start together, so m_calls stands for the pair.
    if (m_stopping || m_calls.joinable()) return;
    m_calls = std::thread([this] { run_calls(); });
    m_watcher = std::thread([this] { watch(); });
}

void speaker_switch::refresh() {
    std::lock_guard<std::mutex> hold(m_lock);
    start_locked();
    m_readWanted = true;
    m_wake.notify_all();
}

void speaker_switch::set_muted(bool mute) {
    std::lock_guard<std::mutex> hold(m_lock);
    start_locked();
    m_muteWanted = mute;
    m_readWanted = true;
    m_wake.notify_all();
}

void speaker_switch::stop() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
        m_wake.notify_all();
    }
    // Joined without the lock, which both threads need in order to see m_stopping.
    if (m_calls.joinable()) m_calls.join();
    if (m_watcher.joinable()) m_watcher.join();
    std::lock_guard<std::mutex> hold(m_lock);
    m_stopping = false;
    m_readWanted = false;
    m_muteWanted.reset();
}

void speaker_switch::run_calls() {
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        m_wake.wait(hold, [this] { return m_stopping || m_readWanted || m_muteWanted; });
        if (m_stopping) return;
        // Both requests are taken before unlocking, so one made during the calls below sets its
        // flag anew and gets another pass.
        const std::optional<bool> mute = std::exchange(m_muteWanted, std::nullopt);
        m_readWanted = false;
        hold.unlock();
        if (mute) m_speaker.set_muted(*mute);
        // Read after the setting: the answer is what the server made of it.
        std::optional<bool> muted;
        try {
            muted = m_speaker.is_muted();
        } catch (const speaker_unavailable&) {
        }
        // Queued to this object: one gone by then receives nothing.
        QMetaObject::invokeMethod(
            this,
            [this, muted] {
                if (muted)
                    emit state_read(*muted);
                else
                    emit unavailable();
            },
            Qt::QueuedConnection);
        hold.lock();
    }
}

void speaker_switch::watch() {
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (m_stopping) return;
        }
        // Waits without the lock; otherwise refresh and set_muted would block for up to a slice.
        if (!m_speaker.wait_for_change(kWatchSlice)) continue;
        std::lock_guard<std::mutex> hold(m_lock);
        m_readWanted = true;
        m_wake.notify_all();
    }
}

speaker_switch& platform_speaker_switch() {
    // Never destroyed after main: the application stops it while it still runs.
    static auto* const shared = new speaker_switch(platform_speaker());
    return *shared;
}

}  // namespace mardusk::velorin::util
