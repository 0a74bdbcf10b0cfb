/*
 * Positions a badge through its translation and fills it with up to two subviews. Both subviews
 * take their size from the badge's bounds at the moment they are made, so the bounds must be set
 * first.
 */
#include "render/view/action_status_view.h"

#include "core/hub/participant_registry.h"
#include "render/view/action_head_view.h"
#include "render/view/action_type_view.h"

namespace VLRender::View {

void ActionStatusView::moveTo(float x, float y) {
    changeLocalMatrix([&](VLCore::Matrix4& matrix) {
        matrix[12] = x;
        matrix[13] = y;
    });
    if (m_state != kRemoved) invalidate(true);
}

void ActionStatusView::setKind(int kind) {
    m_typeView = std::make_shared<ActionTypeView>(getContext(), kind);
    m_typeView->setBounds(VLCore::Rect(0.0f, 0.0f, m_bounds.width(), m_bounds.height()));
    addSubview(m_typeView);
}

void ActionStatusView::setUser(const VLCore::Guid& user) {
    m_userId = user;
    const std::string path = VLCore::ParticipantRegistry::instance().getAvatarPath(user.str());
    if (path.empty()) return;
    m_headView = std::make_shared<ActionHeadView>(getContext(), path);
    // Starts one badge width to the right: with bounds 64 wide, the head picture covers x 64 to
    // 128.
    m_headView->setBounds(
        VLCore::Rect(m_bounds.width(), 0.0f, m_bounds.width(), m_bounds.height()));
    addSubview(m_headView);
}

int ActionStatusView::getKind() const {
    return m_typeView ? m_typeView->getKind() : 0;
}

}  // namespace VLRender::View
