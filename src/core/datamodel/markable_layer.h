#pragma once

#include "core/datamodel/base_model.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace VLCore::DataModel {

class Selection;
class Stroke;

// The ink of one surface (a page or a widget): strokes by stroke id, walked in identifier order,
// and selections by group id. Strokes arrive on the executor thread while the GUI thread draws
// and erases: the stroke map is read and changed under the layer's lock, and handed out as a
// copy.
class MarkableLayer : public BaseModel {
public:
    using StrokeMap = std::map<Guid, std::shared_ptr<Stroke>>;

    int getModelType() const override { return kModelMarkableLayer; }
    // Adds the strokes of the owner's "strokes" array; false when there is none.
    bool fromJson(const JsonData& data) override;

    // The stroke already filed under the same id stays. A stroke removed before it came stays
    // removed: another sender's erasure can overtake the stroke it erased. So does one erased on
    // this board before the page was read again (ErasedStrokes).
    void addStroke(std::shared_ptr<Stroke> stroke);
    std::shared_ptr<Stroke> findStroke(const Guid& id) const;
    void removeStroke(const Guid& id);
    // Forgets the stroke without counting it removed: it is to come again.
    void withdrawStroke(const Guid& id);
    bool wasRemoved(const Guid& id) const;
    // Every stroke removed from the layer so far, erased here or by another participant.
    std::set<Guid> getRemovedStrokes() const;
    StrokeMap getStrokes() const;

    // The selection already filed under the same group id stays.
    void addSelection(std::shared_ptr<Selection> selection);
    std::shared_ptr<Selection> findSelection(const Guid& groupId) const;
    void removeSelection(const Guid& groupId);

private:
    mutable std::mutex m_strokeLock;
    StrokeMap m_strokes;
    // Stroke ids are never reused, so a removed one is refused for the layer's lifetime.
    std::set<Guid> m_removed;
    std::map<Guid, std::shared_ptr<Selection>> m_selections;
};

}  // namespace VLCore::DataModel
