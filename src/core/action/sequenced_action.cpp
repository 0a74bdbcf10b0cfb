/*
 * Keeps the samples of one gesture in arrival order, along with two running values: the newest
 * time and the length of a paced replay. Local appends, the first message in fromJson and later
 * fragments in merge all end in appendLocked, which keeps those values in step with the deque. A
 * sender takes samples out by tail and writeSamples, a replay one by one with findSample. One
 * mutex that is not recursive guards all of this, so a method that locks must not be called while
 * it is held.
 */
#include "core/action/sequenced_action.h"

#include "core/action/action_fragment.h"
#include "core/action/base_executor.h"
#include "core/action/replay_gap.h"
#include "core/action/sample_limit.h"
#include "core/datamodel/matrix_data.h"
#include "core/datamodel/stylus_point.h"
#include "core/json_data.h"
#include "core/point.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace VLCore {
namespace {

using nlohmann::json;

const char* const kSubscriptError = "invalid vector<T> subscript";

// A tap lasts at most this long (ms) ...
constexpr uint64_t kTapMaxDuration = 400;
// ... and moves at most this far (board units) along its path.
constexpr float kTapMaxPathLength = 20.0f;

}  // namespace

template <typename T>
bool SequencedAction<T>::fromJson(const JsonData& data) {
    BaseAction::fromJson(data);
    const json& samples = receivedSamples(data, getSenderId());
    // Read under one lock: the action is not shared yet, and a message holds many samples.
    std::lock_guard<std::mutex> lock(m_samplesLock);
    for (const json& element : samples) {
        SequenceData<T> sample;
        sample.fromString(jsonToString(element));
        // The first message is taken as it stands: heldLocked is not asked, so repeated samples
        // within it stay.
        appendLocked(sample);
    }
    return true;
}

template <typename T>
bool SequencedAction<T>::merge(std::shared_ptr<BaseAction> fragment) {
    if (!fragment || fragment->getId() != getId()) return false;
    if (!hasMoreData()) return false;
    const auto piece = std::dynamic_pointer_cast<ActionFragment<T>>(fragment);
    if (!piece) return false;
    // Must come before the lock, since sampleCount takes the same mutex. Repeats count too: 30
    // held samples and a fragment of 10 are checked as 40, even when all ten are held already.
    checkSampleCount(sampleCount() + piece->getSamples().size(), getSenderId());
    std::lock_guard<std::mutex> lock(m_samplesLock);
    for (const auto& sample : piece->getSamples())
        if (!heldLocked(sample)) appendLocked(sample);
    return true;
}

template <typename T>
bool SequencedAction<T>::heldLocked(const SequenceData<T>& sample) const {
    // A gesture's samples come in time order: one older than the newest held came before, and
    // one as old as it came before when a held one of that time reads the same.
    if (m_samples.empty() || sample.getOccurTime() > m_latestTime) return false;
    // With samples at 100, 110 and 110 held, one at 105 counts as held, one at 110 is compared
    // with the two of that time, and one at 111 is new.
    if (sample.getOccurTime() < m_latestTime) return true;
    // toString is not const, so copies are written out. The text includes the type, so an end with
    // the time and payload of a held move is still new. The walk back stops at the first sample of
    // another time.
    SequenceData<T> copy = sample;
    const std::string text = copy.toString();
    for (auto held = m_samples.rbegin();
         held != m_samples.rend() && held->getOccurTime() == sample.getOccurTime(); ++held) {
        SequenceData<T> heldCopy = *held;
        if (heldCopy.toString() == text) return true;
    }
    return false;
}

template <typename T>
bool SequencedAction<T>::isStalled() {
    const auto& executor = getExecutor();
    if (!executor || executor->getState() != kExecutorPending) return false;
    // With its end in, the gesture is whole: only the pacing holds it (a slow pass, a backlog
    // of replays), and dropping it would lose what was drawn.
    const int last = lastSampleType();
    if (last == kSampleEnd || last == kSampleCancel) return false;
    // A replay length of 800 ms stalls once elapsed is above 1800. An action with no samples has
    // length 0 and a last type of begin, so it stalls above 1000.
    return static_cast<uint64_t>(executor->elapsed()) >
           static_cast<uint64_t>(replayDuration()) + kStallMargin;
}

template <typename T>
void SequencedAction<T>::appendSample(const SequenceData<T>& sample) {
    std::lock_guard<std::mutex> lock(m_samplesLock);
    appendLocked(sample);
}

template <typename T>
void SequencedAction<T>::appendLocked(const SequenceData<T>& sample) {
    const int64_t time = sample.getOccurTime();
    if (m_samples.empty()) {
        m_latestTime = time;
    } else {
        // The gap is taken from the newest time so far, not from the sample before, and must be
        // added before that time moves on. Times 100, 150, 120, 160 ask for the gaps 100 to 150,
        // 150 to 120 and 150 to 160; the late 120 does not pull the reference back.
        m_replayDuration += replayGap(m_latestTime, time);
        m_latestTime = std::max(m_latestTime, time);
    }
    m_samples.push_back(sample);
}

template <typename T>
bool SequencedAction<T>::writeHeaderMembers(JsonData& message, bool fragment) {
    json& value = message.value();
    value["meetingId"] = getMeetingId();
    value["pageId"] = getPageId().str();
    value["packetType"] = getPacketType();
    value["senderId"] = getSenderId().str();
    value["_id"] = getId().str();
    value["targetId"] = getTargetId().str();
    value["sessionId"] = getSessionId().str();
    // Left out when there is no valid parent, so the message has no "parentId" member at all.
    if (getParentId().isValid()) value["parentId"] = getParentId().str();
    value["isFragment"] = fragment;
    return true;
}

template <typename T>
bool SequencedAction<T>::writeFragmentHeader(JsonData& message) {
    return writeHeaderMembers(message, true);
}

template <typename T>
bool SequencedAction<T>::writeHeader(JsonData& message) {
    return writeHeaderMembers(message, false);
}

template <typename T>
int SequencedAction<T>::writeSamples(int from, int to, JsonData& message) {
    // Copied under one lock and written after it: the gesture keeps appending meanwhile.
    std::vector<SequenceData<T>> range;
    // An empty or reversed range skips the bounds check, writes an empty "data" array and returns
    // 0.
    if (to > from) {
        std::lock_guard<std::mutex> lock(m_samplesLock);
        // Testing from first matters: past it, to is above zero, so the cast to size_t keeps its
        // value.
        if (from < 0 || static_cast<size_t>(to) > m_samples.size())
            throw std::out_of_range(kSubscriptError);
        range.assign(m_samples.begin() + from, m_samples.begin() + to);
    }
    json samples = json::array();
    for (auto& sample : range) sample.toJson(samples);
    message.value()["data"] = std::move(samples);
    return static_cast<int>(range.size());
}

template <typename T>
int64_t SequencedAction<T>::duration() {
    std::lock_guard<std::mutex> lock(m_samplesLock);
    if (m_samples.size() < 2) return 0;
    // Subtracted as doubles because received times can be far enough apart to overflow int64_t;
    // the result is then held within 32 bits. Samples at 1000 and 1450 give 450, and a last sample
    // older than the first gives a negative number.
    const double difference =
        double(m_samples.back().getOccurTime()) - double(m_samples.front().getOccurTime());
    if (difference >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (difference <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(difference);
}

template <typename T>
int64_t SequencedAction<T>::replayDuration() const {
    std::lock_guard<std::mutex> lock(m_samplesLock);
    return m_replayDuration;
}

template <typename T>
unsigned SequencedAction<T>::sampleCount() const {
    std::lock_guard<std::mutex> lock(m_samplesLock);
    return static_cast<unsigned>(m_samples.size());
}

template <typename T>
size_t SequencedAction<T>::heldBytes() const {
    // Counts the sample objects themselves, not memory that a T might hold elsewhere.
    return BaseAction::heldBytes() + sampleCount() * sizeof(SequenceData<T>);
}

template <typename T>
SequenceData<T> SequencedAction<T>::sampleAt(unsigned index) const {
    std::lock_guard<std::mutex> lock(m_samplesLock);
    if (index >= m_samples.size()) throw std::out_of_range(kSubscriptError);
    return m_samples[index];
}

template <typename T>
std::optional<SequenceData<T>> SequencedAction<T>::findSample(unsigned index) const {
    std::lock_guard<std::mutex> lock(m_samplesLock);
    // An index equal to the count is the normal end of a replay that has caught up, so it gives
    // none instead of throwing.
    if (index >= m_samples.size()) return std::nullopt;
    return m_samples[index];
}

template <typename T>
int SequencedAction<T>::lastSampleType() const {
    std::lock_guard<std::mutex> lock(m_samplesLock);
    // An empty action answers begin, which isStalled reads as a gesture still waiting for its end.
    return m_samples.empty() ? kSampleBegin : m_samples.back().getType();
}

template <typename T>
typename SequencedAction<T>::Tail SequencedAction<T>::tail() const {
    std::lock_guard<std::mutex> lock(m_samplesLock);
    Tail tail;
    tail.count = static_cast<unsigned>(m_samples.size());
    if (!m_samples.empty()) tail.lastType = m_samples.back().getType();
    return tail;
}

template <typename T>
bool SequencedAction<T>::isTapGesture(float (*distance)(const T&, const T&)) {
    // Called before the lock because duration takes the same mutex. A negative duration turns into
    // a huge unsigned number and fails the limit, so a gesture that runs backwards in time is no
    // tap.
    const auto elapsed = static_cast<uint64_t>(duration());
    if (elapsed > kTapMaxDuration) return false;
    std::lock_guard<std::mutex> lock(m_samplesLock);
    float pathLength = 0.0f;
    // Adds up the steps rather than measuring from first to last: 15 units out and 15 back make
    // 30, which is no tap. An action with one sample or none has length 0 and passes. The distance
    // function runs under the samples lock, so it must not call methods of this action that lock.
    for (size_t i = 1; i < m_samples.size(); ++i)
        pathLength += distance(m_samples[i - 1].getData(), m_samples[i].getData());
    return pathLength <= kTapMaxPathLength;
}

template class SequencedAction<DataModel::StylusPoint>;
template class SequencedAction<Point>;
template class SequencedAction<DataModel::MatrixData>;

}  // namespace VLCore
