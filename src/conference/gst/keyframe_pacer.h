#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>

namespace velorin::conference::gst {

// Which keyframe requests the local video answers: each requester's at most once per interval.
// A receiver that floods requests costs its sender no more keyframes than one that asks in
// earnest; requests of others are answered on their own schedule. The requesters remembered are
// bounded: when the table is full of fresh entries a new requester waits its turn.
class keyframe_pacer {
public:
    static constexpr int64_t kIntervalMs = 1000;
    static constexpr size_t kMaxRequesters = 64;

    // Any thread. True when the request of the requester at that time is to be answered.
    bool answer(uint32_t requester, int64_t nowMs);

private:
    std::mutex m_lock;
    std::map<uint32_t, int64_t> m_answeredAtMs;
};

}  // namespace velorin::conference::gst
