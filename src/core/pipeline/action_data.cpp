/*
 * Renders the carried action as text, empty when the pointer is null.
 */
#include "core/pipeline/action_data.h"

#include "core/action/base_action.h"

namespace VLCore {

std::string ActionData::toString() const {
    return m_action ? m_action->toString() : std::string();
}

}  // namespace VLCore
