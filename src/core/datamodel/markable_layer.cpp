/*
 * Files strokes and selections by id and decides whether an arriving stroke may enter. Strokes
 * read from JSON and strokes added singly both pass through addStroke, which refuses an id removed
 * from this layer or held in the board-wide ErasedStrokes. Removal writes to both records, so the
 * refusal can outlive the layer. The lock covers the strokes and the removed ids; the selections
 * are used without it.
 */
#include "core/datamodel/markable_layer.h"

#include "core/datamodel/erased_strokes.h"
#include "core/datamodel/json_array.h"
#include "core/datamodel/selection.h"
#include "core/datamodel/stroke.h"
#include "core/json_data.h"

namespace VLCore::DataModel {

bool MarkableLayer::fromJson(const JsonData& data) {
    const nlohmann::json& strokes = data.getValue("strokes");
    // Only null counts as no strokes; an empty array adds nothing and still gives true.
    if (strokes.is_null()) return false;
    for (const nlohmann::json& element : arrayElements(strokes)) {
        auto stroke = std::make_shared<Stroke>();
        stroke->fromJson(element);
        addStroke(std::move(stroke));
    }
    return true;
}

void MarkableLayer::addStroke(std::shared_ptr<Stroke> stroke) {
    if (!stroke) return;
    const Guid id = stroke->getId();
    if (ErasedStrokes::instance().contains(id)) return;
    std::lock_guard<std::mutex> guard(m_strokeLock);
    // The check and the insertion share one lock, so a removal on another thread cannot slip
    // between them and leave the erased stroke on the layer.
    if (!m_removed.count(id)) m_strokes.emplace(id, std::move(stroke));
}

std::shared_ptr<Stroke> MarkableLayer::findStroke(const Guid& id) const {
    std::lock_guard<std::mutex> guard(m_strokeLock);
    const auto found = m_strokes.find(id);
    return found == m_strokes.end() ? nullptr : found->second;
}

void MarkableLayer::removeStroke(const Guid& id) {
    std::lock_guard<std::mutex> guard(m_strokeLock);
    m_strokes.erase(id);
    m_removed.insert(id);
    // The record's lock is taken inside the layer's. ErasedStrokes never calls into a layer, so
    // the two cannot block each other.
    ErasedStrokes::instance().add(id);
}

void MarkableLayer::withdrawStroke(const Guid& id) {
    std::lock_guard<std::mutex> guard(m_strokeLock);
    m_strokes.erase(id);
}

bool MarkableLayer::wasRemoved(const Guid& id) const {
    // The record forgets its oldest ids and can be cleared, so the layer's own set is still asked
    // after it.
    if (ErasedStrokes::instance().contains(id)) return true;
    std::lock_guard<std::mutex> guard(m_strokeLock);
    return m_removed.count(id) != 0;
}

std::set<Guid> MarkableLayer::getRemovedStrokes() const {
    std::lock_guard<std::mutex> guard(m_strokeLock);
    return m_removed;
}

MarkableLayer::StrokeMap MarkableLayer::getStrokes() const {
    std::lock_guard<std::mutex> guard(m_strokeLock);
    return m_strokes;
}

void MarkableLayer::addSelection(std::shared_ptr<Selection> selection) {
    if (!selection) return;
    const Guid groupId = selection->getGroupId();
    m_selections.emplace(groupId, std::move(selection));
}

std::shared_ptr<Selection> MarkableLayer::findSelection(const Guid& groupId) const {
    const auto found = m_selections.find(groupId);
    return found == m_selections.end() ? nullptr : found->second;
}

void MarkableLayer::removeSelection(const Guid& groupId) {
    m_selections.erase(groupId);
}

}  // namespace VLCore::DataModel
