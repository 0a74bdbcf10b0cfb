/*
 * Decides per requester whether a keyframe request is answered, from the time of its last answered
 * one.
 */
#include "conference/gst/keyframe_pacer.h"

namespace velorin::conference::gst {

bool keyframe_pacer::answer(uint32_t requester, int64_t nowMs) {
    std::lock_guard<std::mutex> hold(m_lock);
    const auto known = m_answeredAtMs.find(requester);
    if (known != m_answeredAtMs.end()) {
        // After an answer at 5000, a request at 5999 is refused and one at 6000 answered. A
        // refusal leaves the time unchanged.
        if (nowMs - known->second < kIntervalMs) return false;
        known->second = nowMs;
        return true;
    }
    if (m_answeredAtMs.size() >= kMaxRequesters) {
        // Only entries past the interval go, so forgetting them changes no answer.
        for (auto entry = m_answeredAtMs.begin(); entry != m_answeredAtMs.end();)
            entry = nowMs - entry->second >= kIntervalMs ? m_answeredAtMs.erase(entry)
                                                         : std::next(entry);
        if (m_answeredAtMs.size() >= kMaxRequesters) return false;
    }
    m_answeredAtMs.emplace(requester, nowMs);
    return true;
}

}  // namespace velorin::conference::gst
