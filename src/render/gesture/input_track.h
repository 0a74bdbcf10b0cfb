#pragma once

#include "core/pipeline/touch_input_data.h"

#include <cstdint>

namespace VLRender {

// One pointer from its begin to its end. Gestures read only where it started and where it is
// now, so those two inputs are all it keeps: a long stroke costs no more per sample than a short
// one.
class InputTrack {
public:
    explicit InputTrack(int id) : m_id(id) {}
    virtual ~InputTrack() = default;

    void append(const VLCore::TouchInputData& input);
    // Only meaningful once an input was appended.
    const VLCore::TouchInputData& firstInput() const { return m_first; }
    const VLCore::TouchInputData& lastInput() const { return m_last; }
    int getId() const { return m_id; }
    // The time minus the last input's time stamp, as a 32-bit signed difference.
    int32_t elapsedSince(int64_t time) const;

private:
    int m_id;
    bool m_started = false;
    VLCore::TouchInputData m_first;
    VLCore::TouchInputData m_last;
};

}  // namespace VLRender
