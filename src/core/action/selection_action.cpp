#include "core/action/selection_action.h"

#include "core/action/action_fragment.h"

namespace VLCore {

bool SelectionAction::fromJson(const JsonData& data) {
    SequencedAction::fromJson(data);
    m_groupId = Guid(data.getString("groupId"));
    return true;
}

bool SelectionAction::merge(std::shared_ptr<BaseAction> fragment) {
    const auto piece = std::dynamic_pointer_cast<ActionFragment<Point>>(fragment);
    if (!piece) return false;
    if (SequencedAction::merge(piece) && piece->getSelectionResult())
        m_result = piece->getSelectionResult();
    return true;
}

}  // namespace VLCore
