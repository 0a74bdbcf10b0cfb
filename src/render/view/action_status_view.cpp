#include "render/view/action_status_view.h"

namespace VLRender::View {

void ActionStatusView::moveTo(float x, float y) {
    VLCore::Matrix4& matrix = m_localTransform.getMatrix();
    matrix[12] = x;
    matrix[13] = y;
    if (m_state != kRemoved) invalidate(true);
}

}  // namespace VLRender::View
