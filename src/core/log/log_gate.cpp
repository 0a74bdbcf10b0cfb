/*
 * Decides under one lock whether a line passes, and what count of dropped ones it carries.
 */
#include "core/log/log_gate.h"

namespace VLCore::Log {

std::optional<std::string> LogGate::admit() {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_passed < m_burst) {
        ++m_passed;
        m_lastWritten = now;
        return std::string();
    }
    // The period runs from the last admitted line, so refused ones never postpone the next.
    if (now - m_lastWritten < m_period) {
        ++m_leftOut;
        return std::nullopt;
    }
    m_lastWritten = now;
    const size_t leftOut = m_leftOut;
    m_leftOut = 0;
    if (leftOut == 0) return std::string();
    return " (" + std::to_string(leftOut) + " more like it not logged)";
}

}  // namespace VLCore::Log
