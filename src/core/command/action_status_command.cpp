/*
 * Passes a participant's gesture state to the view's badge and then invalidates the view; without
 * a view it does nothing.
 */
#include "core/command/action_status_command.h"

#include "core/point.h"
#include "render/view/base_view.h"

namespace VLCore::Command {

void ActionStatusCommand::execute() {
    if (!m_view) return;
    m_view->updateActionStatus(m_kind, m_phase, m_user,
                               Point(m_point.x(), m_point.y(), m_point.getPressure()), true);
    m_view->invalidate(true);
}

}  // namespace VLCore::Command
