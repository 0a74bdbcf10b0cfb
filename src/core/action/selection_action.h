#pragma once

#include "core/action/sequenced_action.h"
#include "core/point.h"

namespace VLCore {

class SelectionResultAction;

// Another participant's lasso gesture: its path, and the latest result a later message carried.
// Received and kept so the board stays in step on the wire; it has no executor.
class SelectionAction : public SequencedAction<Point> {
public:
    // The samples, then "groupId" (required).
    bool fromJson(const JsonData& data) override;
    // Not sent from here: nothing to write.
    JsonData toJson() override { return JsonData(); }
    bool fromString(const std::string&) override { return true; }
    std::string toString() override { return std::string(); }
    // The sequenced merge; a fragment that carries a selection result replaces the one held.
    // False for anything but a fragment of points.
    bool merge(std::shared_ptr<BaseAction> fragment) override;
    // A selection made here belongs to this board's group.
    bool initLocal(std::shared_ptr<DataModel::BaseModel> target) override;
    bool writeFragmentHeader(JsonData& message) override;
    bool writeHeader(JsonData& message) override;

    const Guid& getGroupId() const { return m_groupId; }
    std::shared_ptr<SelectionResultAction> getSelectionResult() const { return m_result; }

private:
    Guid m_groupId;
    std::shared_ptr<SelectionResultAction> m_result;
};

}  // namespace VLCore
