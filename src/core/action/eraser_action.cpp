/*
 * Carries an eraser pass both ways: local input samples and the ids of removed strokes leave
 * through the sequence sender, while received messages bring them in for the executor to apply.
 * The ids in m_erasingResult work as a queue: fromJson, merge and addErasedStroke append to it,
 * writeSamples and the executor empty it. Each of these methods holds the samples lock while it
 * touches the queue.
 */
#include "core/action/eraser_action.h"

#include "core/action/action_fragment.h"
#include "core/action/eraser_executor.h"
#include "core/action/sequence_action_sender.h"
#include "core/datamodel/erased_strokes.h"
#include "core/json_data.h"
#include "render/gesture/single_touch_info.h"

#include <cmath>

namespace VLCore {
namespace {

using nlohmann::json;

float pointDistance(const Point& a, const Point& b) {
    return std::hypot(a.getX() - b.getX(), a.getY() - b.getY());
}

}  // namespace

EraserAction::EraserAction() {
    setPacketType(kPacketEraser);
    setExecutor(std::make_shared<EraserExecutor>());
}

// An absent key leaves its member as it was, which in a new action means size 64 and type 1. Ids
// are appended to those already held.
bool EraserAction::fromJson(const JsonData& data) {
    SequencedAction::fromJson(data);
    const json& value = data.value();
    if (value.contains("eraserSize")) m_eraserSize = data.getInt("eraserSize");
    if (value.contains("erasingType")) m_erasingType = data.getInt("erasingType");
    if (value.contains("erasingResult")) {
        std::lock_guard<std::mutex> lock(samplesLock());
        for (const json& element : value["erasingResult"])
            m_erasingResult.emplace_back(jsonToString(element));
    }
    return true;
}

// Reads the ids without draining them, so the executor still finds them afterwards. A fragment is
// a class of its own, hence the two casts; other packet types return at once.
void EraserAction::refuseErased(BaseAction& received) {
    if (received.getPacketType() != kPacketEraser) return;
    auto& refused = DataModel::ErasedStrokes::instance();
    if (const auto* fragment = dynamic_cast<const ActionFragment<Point>*>(&received)) {
        for (const Guid& id : fragment->getErasingResult()) refused.add(id);
    } else if (auto* eraser = dynamic_cast<EraserAction*>(&received)) {
        std::lock_guard<std::mutex> lock(eraser->samplesLock());
        for (const Guid& id : eraser->m_erasingResult) refused.add(id);
    }
}

bool EraserAction::initLocal(std::shared_ptr<DataModel::BaseModel> target) {
    const bool result = BaseAction::initLocal(std::move(target));
    if (result) {
        std::lock_guard<std::mutex> lock(samplesLock());
        m_erasingResult.clear();
    }
    return result;
}

bool EraserAction::finish() {
    appendSample(SequenceData<Point>(kSampleEnd, Point(0, 0, 0)));
    return true;
}

void EraserAction::prepareSender() {
    bindSender(std::make_shared<SequenceActionSender<Point>>());
}

bool EraserAction::execute() {
    if (!getExecutor()) return true;
    // std::mutex is not recursive, so nothing the executor calls on this action may take the
    // samples lock again; it reaches the ids through getErasingResult(), which does not lock.
    std::lock_guard<std::mutex> lock(samplesLock());
    return getExecutor()->execute();
}

void EraserAction::stamp(Guid targetId) {
    BaseAction::stamp(targetId);
    setPacketType(kPacketEraser);
    setId(newGuid());
}

bool EraserAction::isTap() {
    return isTapGesture(pointDistance);
}

bool EraserAction::merge(std::shared_ptr<BaseAction> fragment) {
    // The base merge runs before the lock is taken here, and the unchecked cast below relies on
    // its having accepted the fragment.
    if (!SequencedAction::merge(fragment)) return false;
    const auto piece = std::static_pointer_cast<ActionFragment<Point>>(fragment);
    // Under the lock the executor reads both with.
    std::lock_guard<std::mutex> lock(samplesLock());
    const auto& erased = piece->getErasingResult();
    m_erasingResult.insert(m_erasingResult.end(), erased.begin(), erased.end());
    // Set in the same locked section as the ids: an executor that saw the last message's flag
    // before its strokes would finish without removing them.
    setHasMoreData(piece->hasMoreData());
    return true;
}

void EraserAction::addInput(const VLRender::Gesture::SingleTouchInfo& input) {
    appendSample(SequenceData<Point>(input.state, input.point));
}

void EraserAction::addErasedStroke(const Guid& strokeId) {
    std::lock_guard<std::mutex> lock(samplesLock());
    m_erasingResult.push_back(strokeId);
}

// Shared by both headers, so that a fragment also carries the eraser's size and type.
void EraserAction::writeBody(JsonData& message) {
    json& value = message.value();
    value["executeMode"] = kExecuteMode;
    value["eraserSize"] = m_eraserSize;
    value["erasingType"] = m_erasingType;
    value["groupId"] = getSessionId().str();
}

bool EraserAction::writeFragmentHeader(JsonData& message) {
    SequencedAction::writeFragmentHeader(message);
    writeBody(message);
    return true;
}

bool EraserAction::writeHeader(JsonData& message) {
    SequencedAction::writeHeader(message);
    writeBody(message);
    return true;
}

int EraserAction::writeSamples(int from, int to, JsonData& message) {
    json erased = json::array();
    {
        // Copying and clearing under one lock leaves an id recorded meanwhile to the next message,
        // neither lost nor sent twice. With A and B recorded before the first message and C after
        // it, the first carries [A, B] and the second [C].
        std::lock_guard<std::mutex> lock(samplesLock());
        for (const Guid& id : m_erasingResult) erased.push_back(id.str());
        m_erasingResult.clear();
    }
    message.value()["erasingResult"] = std::move(erased);
    return SequencedAction::writeSamples(from, to, message);
}

}  // namespace VLCore
