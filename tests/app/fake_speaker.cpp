/*
 * Simulates a speaker the test controls. One mutex and one condition variable serve both the hold,
 * at which set_muted, is_muted and give_back wait, and the change flag that wait_for_change
 * consumes. SpeakerReleaser lifts a hold from a thread of its own.
 */
#include "app/fake_speaker.h"

namespace VLTest {

long FakeSpeaker::set_muted(bool mute) {
    wait_while_held();
    std::lock_guard<std::mutex> hold(m_lock);
    switches.push_back(mute);
    muted = mute;
    return 0;
}

bool FakeSpeaker::is_muted() {
    wait_while_held();
    std::lock_guard<std::mutex> hold(m_lock);
    if (broken) throw mardusk::velorin::util::speaker_unavailable();
    return muted;
}

void FakeSpeaker::give_back() {
    wait_while_held();
    muted = false;
    ++given_back;
}

bool FakeSpeaker::wait_for_change(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> hold(m_lock);
    const bool changed = m_wake.wait_for(hold, limit, [this] { return m_changed; });
    // Clearing the flag under the lock lets one change answer one wait, even a change made before
    // the wait began.
    m_changed = false;
    return changed;
}

void FakeSpeaker::change(bool mute) {
    std::lock_guard<std::mutex> hold(m_lock);
    muted = mute;
    m_changed = true;
    m_wake.notify_all();
}

void FakeSpeaker::hold(bool held) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_held = held;
    m_wake.notify_all();
}

std::vector<bool> FakeSpeaker::recorded() {
    std::lock_guard<std::mutex> hold(m_lock);
    return switches;
}

void FakeSpeaker::wait_while_held() {
    std::unique_lock<std::mutex> hold(m_lock);
    m_wake.wait(hold, [this] { return !m_held; });
}

SpeakerReleaser::SpeakerReleaser(FakeSpeaker& speaker)
    : m_speaker(speaker), m_thread([this] {
          // 300 naps of 100 ms make 30 s, yet finish() joins within about one nap.
          for (int tenths = 0; tenths < 300 && !m_finished; ++tenths)
              std::this_thread::sleep_for(std::chrono::milliseconds(100));
          m_released = !m_finished;
          m_speaker.hold(false);
      }) {}

SpeakerReleaser::~SpeakerReleaser() {
    finish();
}

bool SpeakerReleaser::finish() {
    m_finished = true;
    // finish() can run twice, by hand and from the destructor; joining a second time would throw.
    if (m_thread.joinable()) m_thread.join();
    return m_released;
}

}  // namespace VLTest
