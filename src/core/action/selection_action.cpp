/*
 * Adds a group id and a selection result to the sequenced action: the id comes from the message or
 * the local board and goes out in both headers, while the result arrives with merged fragments.
 */
#include "core/action/selection_action.h"

#include "core/action/action_fragment.h"
#include "core/hub/channel_board.h"

namespace VLCore {

bool SelectionAction::fromJson(const JsonData& data) {
    SequencedAction::fromJson(data);
    m_groupId = Guid(data.getString("groupId"));
    return true;
}

bool SelectionAction::merge(std::shared_ptr<BaseAction> fragment) {
    const auto piece = std::dynamic_pointer_cast<ActionFragment<Point>>(fragment);
    if (!piece) return false;
    // A fragment without a result leaves the earlier one in place.
    if (SequencedAction::merge(piece) && piece->getSelectionResult())
        m_result = piece->getSelectionResult();
    return true;
}

bool SelectionAction::initLocal(std::shared_ptr<DataModel::BaseModel> target) {
    const bool result = SequencedAction::initLocal(target);
    if (result) {
        // Without a board the group id stays as it was.
        if (const auto board = getChannelBoard()) m_groupId = board->getBoardId();
    }
    return result;
}

bool SelectionAction::writeFragmentHeader(JsonData& message) {
    SequencedAction::writeFragmentHeader(message);
    message.value()["executeMode"] = kExecuteMode;
    message.value()["groupId"] = m_groupId.str();
    return true;
}

bool SelectionAction::writeHeader(JsonData& message) {
    // The fragment header goes first because the assignments below overwrite fields such as
    // "isFragment".
    writeFragmentHeader(message);
    nlohmann::json& value = message.value();
    value["packetType"] = kPacketSelection;
    value["isFragment"] = false;
    value["pageNo"] = 0;
    value["groupId"] = m_groupId.str();
    return true;
}

}  // namespace VLCore
