/*
 * Shows a background picture and keeps two scale buttons over it, both given the same plain
 * container pointer, which this view does not own. The buttons do not exist until the first
 * setBounds, so their getters return null before it. Each later call swaps in a new pair, so a
 * button pointer fetched earlier then refers to a detached view.
 */
#include "render/view/button_background_view.h"

#include "render/image_element.h"
#include "render/view/view_picture.h"
#include "render/view/widget_container_scale_button.h"

namespace VLRender::View {

ButtonBackgroundView::ButtonBackgroundView(std::shared_ptr<Context> context,
                                           WidgetContainerView* container)
    : BaseView(std::move(context)), m_container(container) {
    m_touchEnabled = true;
    m_image = addPictureElement(*this, "background.png");
}

ButtonBackgroundView::~ButtonBackgroundView() = default;

void ButtonBackgroundView::setBounds(const VLCore::Rect& bounds) {
    BaseView::setBounds(bounds);
    // The buttons are the bar's subviews in the container's coordinates, like the bar itself.
    for (const auto& old : {m_zoomOutButton, m_zoomInButton})
        if (old) removeSubview(old);
    // With the bar at x = 100 the left button spans 115.5 to 169.5 and the right one 200.5 to
    // 254.5, leaving 15.5 free at both ends of the 170 width.
    m_zoomOutButton = makeButton(WidgetContainerScaleButton::kZoomOut, bounds.x() + kZoomOutLeft,
                                 bounds.y() + kButtonTop);
    m_zoomInButton = makeButton(WidgetContainerScaleButton::kZoomIn, bounds.x() + kZoomInLeft,
                                bounds.y() + kButtonTop);
}

std::shared_ptr<WidgetContainerScaleButton> ButtonBackgroundView::makeButton(int kind, float left,
                                                                             float top) {
    auto button = std::make_shared<WidgetContainerScaleButton>(m_context, m_container, kind);
    button->setBounds(VLCore::Rect(left, top, kButtonSize, kButtonSize));
    addSubview(button);
    return button;
}

}  // namespace VLRender::View
