#pragma once

#include "render/view/base_view.h"

#include <array>
#include <memory>

namespace VLRender::View {

class HandleSubview;

// The handle bar over the selected widget: the translucent strip, the move grip in its middle
// and the "more" part at its right end, drawn in that order. The slots of the bar's rounded
// ends stay empty.
class WidgetHandleView : public BaseView {
public:
    // Sizes of the parts inside the bar.
    static constexpr float kEndWidth = 9.0f;
    static constexpr float kGripSize = 60.0f;
    static constexpr float kGripInset = 10.0f;
    static constexpr float kMoreWidth = 80.0f;

    explicit WidgetHandleView(std::shared_ptr<Context> context);
    ~WidgetHandleView() override;

    void bindTarget(std::shared_ptr<BaseView> target);
    std::shared_ptr<BaseView> getTarget() const { return m_target; }
    // The part of that kind; empty for a slot without one.
    std::shared_ptr<HandleSubview> getPart(int kind) const;

    // Places every part in the bar, then stores the bounds.
    void setBounds(const VLCore::Rect& bounds) override;

    // Where the part of that kind lies in a bar of those bounds.
    static VLCore::Rect partBounds(int kind, const VLCore::Rect& bar);

private:
    std::array<std::shared_ptr<HandleSubview>, 5> m_parts;
    std::shared_ptr<BaseView> m_target;
};

}  // namespace VLRender::View
