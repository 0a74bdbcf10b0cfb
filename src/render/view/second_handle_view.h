#pragma once

#include "core/point.h"
#include "render/view/base_view.h"
#include "render/view/widget_handle_button.h"

#include <array>
#include <memory>
#include <vector>

namespace VLRender {

class ImageElement;

namespace View {

// The pop-up column of the selected widget's actions: a background picture and one button per
// action that suits the widget's kind, a button every 100 units from 20 down. It follows the
// handle bar unless it was opened at a point (anchored).
class SecondHandleView : public BaseView {
public:
    static constexpr float kButtonInset = 15.0f;
    static constexpr float kFirstButtonTop = 20.0f;
    static constexpr float kButtonPitch = 100.0f;
    // The text row keeps its delete button lower, clear of the buttons above it.
    static constexpr float kTextDeleteTop = 340.0f;

    SecondHandleView(std::shared_ptr<Context> context, int widgetKind);
    ~SecondHandleView() override;

    // The button kinds of a pop-up, top to bottom; a document's depend on its page count.
    static std::vector<int> rowOf(int widgetKind, int pageCount);

    // Makes the row for the selection and sets the pop-up's height to it; a kind without a
    // row (or a document selection that is no document view) leaves the pop-up empty.
    void buildButtons(std::shared_ptr<BaseView> selection);
    // Places the row's buttons in the bounds; a document's places follow its current page count.
    void setBounds(const VLCore::Rect& bounds) override;

    void setAnchor(const VLCore::Point& anchor) { m_anchor = anchor; }
    VLCore::Point getAnchor() const { return m_anchor; }
    void setAnchored(bool anchored) { m_anchored = anchored; }
    bool isAnchored() const { return m_anchored; }
    int getWidgetKind() const { return m_widgetKind; }
    std::shared_ptr<BaseView> getTarget() const { return m_target; }
    std::shared_ptr<ImageElement> getBackground() const { return m_background; }
    // The button of that kind; empty unless the row holds it.
    std::shared_ptr<WidgetHandleButton> getButton(int buttonKind) const;

private:
    int pageCount() const;

    int m_widgetKind;
    std::shared_ptr<ImageElement> m_background;
    std::shared_ptr<BaseView> m_target;
    VLCore::Point m_anchor;
    bool m_anchored = false;
    std::array<std::shared_ptr<WidgetHandleButton>, kButtonKindCount> m_buttons;
};

}  // namespace View
}  // namespace VLRender
