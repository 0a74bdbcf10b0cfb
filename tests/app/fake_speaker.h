#pragma once

#include "platform/speaker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace VLTest {

// A speaker whose state the test sets, which it can hold like a sound server that accepts and
// never answers, and whose changes it announces; it records every switch and every giving back.
class FakeSpeaker : public mardusk::velorin::util::speaker_volume {
public:
    long set_muted(bool mute) override;
    bool is_muted() override;
    void give_back() override;
    bool wait_for_change(std::chrono::milliseconds limit) override;

    // As set elsewhere: the server announces it.
    void change(bool mute);
    void hold(bool held);
    std::vector<bool> recorded();

    std::atomic<bool> muted{false};
    std::atomic<bool> broken{false};
    std::atomic<int> given_back{0};

private:
    void wait_while_held();

    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_held = false;
    bool m_changed = false;
    std::vector<bool> switches;
};

// Frees a held speaker after half a minute unless the test finishes first: were the GUI thread to
// wait for the speaker, only this would free it.
class SpeakerReleaser {
public:
    explicit SpeakerReleaser(FakeSpeaker& speaker);
    ~SpeakerReleaser();
    SpeakerReleaser(const SpeakerReleaser&) = delete;
    SpeakerReleaser& operator=(const SpeakerReleaser&) = delete;

    // Whether the speaker had to be freed before the test got here.
    bool finish();

private:
    FakeSpeaker& m_speaker;
    std::atomic<bool> m_released{false};
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};

}  // namespace VLTest
