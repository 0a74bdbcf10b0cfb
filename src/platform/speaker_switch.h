#pragma once

#include "platform/speaker.h"

#include <QObject>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace mardusk::velorin::util {

// The loudspeaker as the GUI sees it: the sound server is read, set and watched on threads of
// its own, never waited on by the caller, and every answer comes back as a signal on the
// switch's thread. After each change set here or made elsewhere (the server's own events), the
// state is read again, so every button follows the server.
class speaker_switch : public QObject {
    Q_OBJECT
public:
    // How long one wait for the server's events lasts: the watcher notices being stopped so soon.
    static constexpr std::chrono::milliseconds kWatchSlice{500};

    explicit speaker_switch(speaker_volume& speaker, QObject* parent = nullptr);
    // Waits for the call under way, which the speaker bounds.
    ~speaker_switch() override;
    speaker_switch(const speaker_switch&) = delete;
    speaker_switch& operator=(const speaker_switch&) = delete;

    // The state is read (state_read or unavailable follows) and, from now on, followed.
    void refresh();
    // Of a burst of settings only the last is made; the state is read after it.
    void set_muted(bool mute);
    // Ends the threads, dropping what was asked and not begun; the next call starts them again.
    // The application's end calls it.
    void stop();

signals:
    void state_read(bool muted);
    void unavailable();

private:
    void run_calls();
    void watch();
    void start_locked();

    speaker_volume& m_speaker;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stopping = false;
    bool m_readWanted = false;
    std::optional<bool> m_muteWanted;
    std::thread m_calls;
    std::thread m_watcher;
};

// The switch of the desktop's speaker, made on first use and ended only by stop.
speaker_switch& platform_speaker_switch();

}  // namespace mardusk::velorin::util
