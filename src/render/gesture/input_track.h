#pragma once

#include "core/pipeline/touch_input_data.h"

#include <cstdint>
#include <vector>

namespace VLRender {

// Every input of one pointer, in arrival order, from its begin to its end.
class InputTrack {
public:
    explicit InputTrack(int id) : m_id(id) {}
    virtual ~InputTrack() = default;

    void append(const VLCore::TouchInputData& input) { m_inputs.push_back(input); }
    VLCore::TouchInputData lastInput() const { return m_inputs.back(); }
    std::vector<VLCore::TouchInputData>& getInputs() { return m_inputs; }
    int getId() const { return m_id; }
    // The time minus the last input's time stamp, as a 32-bit signed difference.
    int32_t elapsedSince(int64_t time) const;

private:
    int m_id;
    std::vector<VLCore::TouchInputData> m_inputs;
};

}  // namespace VLRender
