#pragma once

#include "render/view/base_view.h"

#include <memory>

namespace VLRender {

namespace GL {
class GLRectangleElement;
}

namespace View {

class WidgetScaleButton;

// The selection rectangle: a thin dark frame around the selected view, as wide as the handle
// bar, with the scale corner at its bottom right (hidden for text blocks, which do not scale).
class RectangleHandleView : public BaseView {
public:
    static constexpr float kFrameWidth = 2.0f;

    explicit RectangleHandleView(std::shared_ptr<Context> context);
    ~RectangleHandleView() override;

    void bindTarget(std::shared_ptr<BaseView> target);
    std::shared_ptr<BaseView> getTarget() const { return m_target; }
    std::shared_ptr<WidgetScaleButton> getScaleButton() const { return m_scaleButton; }
    std::shared_ptr<GL::GLRectangleElement> getFrame() const { return m_frame; }

    // The frame covers the bounds and the scale corner sits inside their bottom-right corner.
    void setBounds(const VLCore::Rect& bounds) override;

private:
    std::shared_ptr<WidgetScaleButton> m_scaleButton;
    std::shared_ptr<GL::GLRectangleElement> m_frame;
    std::shared_ptr<BaseView> m_target;
};

}  // namespace View
}  // namespace VLRender
