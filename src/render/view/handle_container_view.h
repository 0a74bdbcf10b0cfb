#pragma once

#include "core/point.h"
#include "render/view/base_view.h"

#include <memory>
#include <mutex>

namespace VLRender::View {

class RectangleHandleView;
class SecondHandleView;
class WidgetHandleView;

// The full-board view over the current page that draws the decorations of the one selected
// view and takes the touches on them: the handle bar above (or under) it, the selection
// rectangle with its scale corner, and the pop-up column of actions. The pop-up is shown and
// hidden independently of the selection.
//
// The GUI thread draws and selects; the executor thread may clear the selection when it removes
// widgets, so the selection and its handle views are guarded by one lock, always taken before
// the subview locks.
class HandleContainerView : public BaseView {
public:
    // The handle bar is this high, and at least this wide so that its grip and "more" part fit
    // on a narrow widget; it goes under the widget when less than its height is left above.
    static constexpr float kBarHeight = 80.0f;
    static constexpr float kMinBarWidth = 300.0f;
    // A page view selection keeps its bar out of sight, above the board.
    static constexpr float kHiddenBarY = -500.0f;
    // The size a pop-up opens with, before its row of buttons sets its height.
    static constexpr float kPopupWidth = 100.0f;
    static constexpr float kPopupHeight = 325.0f;

    explicit HandleContainerView(std::shared_ptr<Context> context);
    ~HandleContainerView() override;

    // The handle container of the board's current page view; empty without one.
    static std::shared_ptr<HandleContainerView> ofCurrentPage();

    // Makes the view the selection; while only text views may be selected, any other view
    // leaves the selection as it is, and so does a widget view whose handles are off. A shown
    // pop-up stays.
    void select(std::shared_ptr<BaseView> view);
    // Drops the selection and its handle views; the pop-up stays.
    void clearSelection();
    // Opens a fresh pop-up for the selection beside the handle bar, following it.
    void showPopup();
    // Opens a fresh pop-up for the selection with its top-left corner fixed at the point.
    void showPopupAt(const VLCore::Point& point);
    void hidePopup();
    bool isPopupShown() const;
    // While a widget is shown alone only text views (on it) can be selected.
    void setTextViewsOnly(bool textViewsOnly);
    bool isTextViewsOnly() const;

    std::shared_ptr<BaseView> getSelectedView() const;
    std::shared_ptr<WidgetHandleView> getWidgetHandleView() const;
    std::shared_ptr<RectangleHandleView> getRectangleHandleView() const;
    std::shared_ptr<SecondHandleView> getPopupView() const;

    // Lays the handles out around the selection every frame, so they follow it as it moves.
    void draw(const Transform& world) override;

private:
    void openPopup(bool anchored, const VLCore::Point& anchor);
    void layoutHandles();

    mutable std::mutex m_selectionMutex;
    std::shared_ptr<BaseView> m_selected;
    std::shared_ptr<WidgetHandleView> m_handleView;
    std::shared_ptr<SecondHandleView> m_popup;
    std::shared_ptr<RectangleHandleView> m_rectangleView;
    bool m_popupShown = false;
    bool m_textViewsOnly = false;
};

}  // namespace VLRender::View
