#pragma once

#include "core/json_interop.h"

#include <cstdint>

namespace VLCore {

// Types of the samples of one gesture: one begin, moves, then one end or one cancel.
enum SampleType {
    kSampleBegin = 0,
    kSampleMove = 1,
    kSampleEnd = 2,
    kSampleCancel = 3,
};

inline bool isTerminalSample(int type) {
    return type == kSampleEnd || type == kSampleCancel;
}

// One timed sample of a sequenced action. T is StylusPoint (ink), Point (eraser, selection) or
// MatrixData (widget placement). The time is the maker's wall clock; receivers only use the
// differences within one action.
template <typename T>
class SequenceData final : public JsonInterop {
public:
    SequenceData() = default;
    // Stamped with the current time: how every local sample gets its time.
    SequenceData(int type, const T& data);
    SequenceData(int type, const T& data, int64_t occurTime)
        : m_type(type), m_data(data), m_occurTime(occurTime) {}
    SequenceData(const SequenceData&) = default;
    SequenceData& operator=(const SequenceData&) = default;
    ~SequenceData() = default;

    // "type" and "occurTime" must be numbers ("type" not a boolean); "data" must be present: a
    // string goes to T's text reader, an object to T's JSON reader, anything else leaves T zero.
    bool fromJson(const JsonData& data) override;
    // Appends the sample's compact text to out when out is an array; otherwise changes nothing.
    bool toJson(nlohmann::json& out) override;
    bool fromString(const std::string& text) override;
    std::string toString() override;

    const int& getType() const { return m_type; }
    const T& getData() const { return m_data; }
    const int64_t& getOccurTime() const { return m_occurTime; }

private:
    nlohmann::json toObject();

    int32_t m_type = 0;
    T m_data;
    int64_t m_occurTime = 0;
};

}  // namespace VLCore
