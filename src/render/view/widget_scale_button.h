#pragma once

#include "render/view/base_view.h"

#include <memory>

namespace VLRender {

class ImageElement;

namespace View {

class WidgetView;

// The corner of the selection rectangle that scales the selected widget while dragged. Each
// move scales by the ratio of the touch point's distances from the board's origin, this sample
// to the previous one: away from the top-left corner enlarges, towards it shrinks.
class WidgetScaleButton : public BaseView {
public:
    static constexpr float kSize = 50.0f;
    // A shrinking step that would leave either drawn side shorter than this is refused.
    static constexpr float kMinExtent = 150.0f;

    explicit WidgetScaleButton(std::shared_ptr<Context> context);
    ~WidgetScaleButton() override;

    // Only a widget view can be scaled; any other selection leaves the button without target.
    void bindTarget(const std::shared_ptr<BaseView>& view);
    std::shared_ptr<WidgetView> getTarget() const { return m_target; }
    std::shared_ptr<ImageElement> getPicture() const { return m_picture; }

    void onSingleTouch(Gesture::SingleTouchInfo& info) override;

private:
    void scaleTo(float distance);

    std::shared_ptr<ImageElement> m_picture;
    std::shared_ptr<WidgetView> m_target;
    float m_previousDistance = 0.0f;
};

}  // namespace View
}  // namespace VLRender
