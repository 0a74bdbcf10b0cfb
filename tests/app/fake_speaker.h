#pragma once

#include "platform/speaker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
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

}  // namespace VLTest
