/*
 * Reports the zoom rectangle's element kind and keeps the covered area as a rectangle that starts
 * at (0, 0).
 */
#include "render/zoom_rect_model.h"

#include "render/element_kind.h"

namespace VLRender {

int ZoomRectModel::getType() const {
    return static_cast<int>(ElementKind::ZoomRect);
}

bool ZoomRectModel::setSize(int width, int height) {
    m_sizeRect = VLCore::Rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    return true;
}

}  // namespace VLRender
