#pragma once

#include "render/view/base_view.h"

#include <memory>

namespace VLRender {

class ImageElement;

namespace View {

class WidgetContainerScaleButton;
class WidgetContainerView;

// The standalone widget's bar of two zoom buttons, 170 x 80: zoom out on the left, zoom in on
// the right. The buttons are placed whenever the bar's bounds are set.
class ButtonBackgroundView : public BaseView {
public:
    static constexpr float kWidth = 170.0f;
    static constexpr float kHeight = 80.0f;
    static constexpr float kButtonSize = 54.0f;
    static constexpr float kZoomOutLeft = 15.5f;
    static constexpr float kZoomInLeft = 100.5f;
    static constexpr float kButtonTop = 12.0f;

    ButtonBackgroundView(std::shared_ptr<Context> context, WidgetContainerView* container);
    ~ButtonBackgroundView() override;

    // Places a new pair of buttons at the new origin; the previous pair goes.
    void setBounds(const VLCore::Rect& bounds) override;

    std::shared_ptr<WidgetContainerScaleButton> getZoomOutButton() const { return m_zoomOutButton; }
    std::shared_ptr<WidgetContainerScaleButton> getZoomInButton() const { return m_zoomInButton; }

private:
    std::shared_ptr<WidgetContainerScaleButton> makeButton(int kind, float left, float top);

    std::shared_ptr<ImageElement> m_image;
    WidgetContainerView* m_container;
    std::shared_ptr<WidgetContainerScaleButton> m_zoomOutButton;
    std::shared_ptr<WidgetContainerScaleButton> m_zoomInButton;
};

}  // namespace View
}  // namespace VLRender
