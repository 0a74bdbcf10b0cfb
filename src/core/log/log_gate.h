#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

namespace VLCore::Log {

// Bounds the lines one kind of rejection writes: a peer can send a million malformed messages,
// and a line for each would fill the disk and the console. The first few pass, then one per
// period, which tells how many were left out since the last one written. Safe from any thread.
class LogGate {
public:
    static constexpr size_t kBurst = 10;
    static constexpr std::chrono::seconds kPeriod{60};

    explicit LogGate(size_t burst = kBurst, std::chrono::steady_clock::duration period = kPeriod)
        : m_burst(burst), m_period(period) {}

    // Nothing when this one is left out; otherwise what to add to its line: "" or the count of
    // those left out before it.
    std::optional<std::string> admit();

private:
    const size_t m_burst;
    const std::chrono::steady_clock::duration m_period;
    std::mutex m_lock;
    size_t m_passed = 0;
    size_t m_leftOut = 0;
    std::chrono::steady_clock::time_point m_lastWritten;
};

}  // namespace VLCore::Log
