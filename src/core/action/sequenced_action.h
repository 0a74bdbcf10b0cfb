#pragma once

#include "core/action/base_action.h"
#include "core/action/sequence_data.h"

#include <deque>
#include <mutex>
#include <optional>

namespace VLCore {

// An action made of the timed samples of one gesture. The gesture appends samples on the GUI
// thread while the sync thread sends them (locally) or while the executor replays them (remote);
// every access takes the samples lock for one step and never calls out while holding it.
template <typename T>
class SequencedAction : public BaseAction {
public:
    // The sample count together with the last sample's type, read in one step, so that a sender
    // never sees a count that already includes a terminal sample it was told is not there.
    struct Tail {
        unsigned count = 0;
        int lastType = kSampleBegin;
    };

    // The header, then every sample of "data" (array elements, object values, a single string;
    // null gives none). A missing "data" raises out_of_range 403, more than kMaxSequenceSamples
    // std::length_error, an element that is not a string type error 302; samples read before a
    // failure stay.
    bool fromJson(const JsonData& data) override;
    bool isSequenced() override { return true; }
    // Takes the samples of a fragment with this action's id, while this action expects more,
    // each once: a fragment sent again brings samples held already. std::length_error, taking
    // none, when they would make more than kMaxSequenceSamples.
    bool merge(std::shared_ptr<BaseAction> fragment) override;
    // Pending for more than a second past the replay's length of the samples it has: the rest
    // of the gesture did not arrive in time. Never once its end sample is in.
    bool isStalled() override;

    virtual void appendSample(const SequenceData<T>& sample);
    // The header of a later message ("isFragment" true) or of the first one (false).
    virtual bool writeFragmentHeader(JsonData& message);
    virtual bool writeHeader(JsonData& message);
    // Samples [from, to) as "data"; returns how many. Past the end: std::out_of_range.
    virtual int writeSamples(int from, int to, JsonData& message);
    // Milliseconds from the first to the last sample; 0 with fewer than two.
    virtual int64_t duration();
    // Milliseconds a paced replay of the samples takes: their gaps as the executors wait them
    // (replayGap), whatever times the sender wrote.
    int64_t replayDuration() const;

    unsigned sampleCount() const;
    // The action and its samples.
    size_t heldBytes() const override;
    // A copy of the sample; past the end: std::out_of_range("invalid vector<T> subscript").
    SequenceData<T> sampleAt(unsigned index) const;
    // A copy of the sample, or none past the end: a replay's one look per sample.
    std::optional<SequenceData<T>> findSample(unsigned index) const;
    // Only meaningful while the action has samples.
    int lastSampleType() const;
    Tail tail() const;

    // How long past the recorded samples a pending replay waits for the rest of its gesture.
    static constexpr uint64_t kStallMargin = 1000;

protected:
    SequencedAction() = default;

    // Held by the subclasses that guard their own content with the samples.
    std::mutex& samplesLock() const { return m_samplesLock; }
    // The samples of a gesture that was (as far as it went) a tap: short and hardly moving.
    bool isTapGesture(float (*distance)(const T&, const T&));

private:
    bool writeHeaderMembers(JsonData& message, bool fragment);
    // Under the samples lock.
    void appendLocked(const SequenceData<T>& sample);
    // Under the samples lock: the sample, or a later one, is held already.
    bool heldLocked(const SequenceData<T>& sample) const;

    // A deque grows without moving what it holds: a long gesture appends at the cost of a short
    // one, where a vector would copy every sample at each regrowth.
    std::deque<SequenceData<T>> m_samples;
    // Kept up as samples arrive: the stall test asks on every pass of the pool.
    int64_t m_replayDuration = 0;
    int64_t m_latestTime = 0;
    mutable std::mutex m_samplesLock;
};

}  // namespace VLCore
