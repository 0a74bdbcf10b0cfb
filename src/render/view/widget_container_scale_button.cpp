/*
 * Turns a tap on a zoom button into a wheel call on the widget container. The kind given at
 * construction selects both the picture and the zoom factor, and it does not change afterwards.
 */
#include "render/view/widget_container_scale_button.h"

#include "core/hub/board_style.h"
#include "core/point.h"
#include "render/gesture/gesture_kind.h"
#include "render/image_element.h"
#include "render/view/view_picture.h"
#include "render/view/widget_container_view.h"

namespace VLRender::View {

WidgetContainerScaleButton::WidgetContainerScaleButton(std::shared_ptr<Context> context,
                                                       WidgetContainerView* container, int kind)
    : BaseView(std::move(context)), m_container(container), m_kind(kind) {
    m_touchEnabled = true;
    // Taps are registered here for the ink and eraser modes.
    registerGesture(VLCore::kEditInk, kGestureTap);
    registerGesture(VLCore::kEditEraser, kGestureTap);
    const char* picture = kind == kZoomOut  ? "scaleReduce.png"
                          : kind == kZoomIn ? "scaleAdd.png"
                                            : "";
    m_image = addPictureElement(*this, picture);
}

WidgetContainerScaleButton::~WidgetContainerScaleButton() = default;

// The container is held by a plain pointer, so it must outlive the button or be null, in which
// case a tap does nothing. Which pointer tapped makes no difference.
void WidgetContainerScaleButton::onTap(int) {
    if (!m_container) return;
    // The point (0, 0) zooms about the container's centre and lets the level snap at the ends.
    if (m_kind == kZoomOut) m_container->onWheel(kZoomOutFactor, VLCore::Point());
    if (m_kind == kZoomIn) m_container->onWheel(kZoomInFactor, VLCore::Point());
}

}  // namespace VLRender::View
