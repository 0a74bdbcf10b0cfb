#pragma once

#include "render/view/base_view.h"

#include <memory>

namespace VLRender {

class ImageElement;

namespace View {

class WidgetContainerView;

// One of the two zoom buttons of the standalone widget's button bar. A tap zooms the container
// about its centre; at the ends the level snaps to 1 or 5.
class WidgetContainerScaleButton : public BaseView {
public:
    enum Kind : int { kZoomOut = 0, kZoomIn = 1 };
    static constexpr float kZoomOutFactor = 0.7f;
    static constexpr float kZoomInFactor = 1.5f;

    // Any other kind shows no picture and does nothing.
    WidgetContainerScaleButton(std::shared_ptr<Context> context, WidgetContainerView* container,
                               int kind);
    ~WidgetContainerScaleButton() override;

    void onTap(int pointerId) override;

    int getKind() const { return m_kind; }

private:
    WidgetContainerView* m_container;
    int m_kind;
    std::shared_ptr<ImageElement> m_image;
};

}  // namespace View
}  // namespace VLRender
