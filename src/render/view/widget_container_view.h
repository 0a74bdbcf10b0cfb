#pragma once

#include "core/point.h"
#include "render/transform.h"
#include "render/view/base_view.h"

#include <memory>

namespace VLCore::DataModel {
class TextWidget;
}

namespace VLRender {

namespace Gesture {
class ZoomGestureModel;
}

namespace View {

class ButtonBackgroundView;
class TextView;
class WidgetView;

// Shows one widget alone, fitted to the screen on a grey ground, with a bar of two zoom buttons
// near the bottom right and the text blocks lying on the widget on top. Two fingers, Ctrl-drags,
// Ctrl + wheel and the buttons zoom and pan the widget between its fitted size (level 1) and
// five times that. The widget view stays a subview of its page as well: the page scene is not
// drawn meanwhile, and when the widget is given back it glides home in the page.
// GUI thread only, but for the widget view, which the board's executor reads.
class WidgetContainerView : public BaseView {
public:
    static constexpr int kGlideMilliseconds = 400;
    static constexpr float kMinZoomLevel = 1.0f;
    static constexpr float kMaxZoomLevel = 5.0f;
    // The bar's distance from the container's right and bottom edges.
    static constexpr float kBarRightInset = 248.0f;
    static constexpr float kBarBottomInset = 90.0f;
    static constexpr int kNoPendingPage = -1;

    explicit WidgetContainerView(std::shared_ptr<Context> context);
    ~WidgetContainerView() override;

    // A widget shown and not yet given back is fitted again to the new bounds.
    void setBounds(const VLCore::Rect& bounds) override;
    // Text views take their own touches; the gestures the container registered are its own;
    // taps go to whatever lies under them (the zoom buttons).
    std::shared_ptr<BaseView> hitTest(const VLCore::Point& point, int gestureKind,
                                      int editMode) override;
    // A page switch of the text blocks asked for while the subviews draw runs at the next frame.
    void draw(const Transform& world) override;
    void drawOverlay(const Transform& world) override;
    // One zoom step (gesture kind 4 only): the level scales, the pan moves, both are clamped.
    bool onGesture(Gesture::BaseGesture& gesture) override;
    // Each manipulation gets a zoom gesture model of its own from its begin.
    void onManipulation(Gesture::ManipulationInfo& info) override;

    // Takes the view in: it starts at the container's top (the page's 80-unit toolbar margin
    // dropped, its annotations shifted along) and shows its menu.
    bool setWidgetView(std::shared_ptr<WidgetView> view);
    // Takes the view in, lets it glide to its fit and shows the text blocks lying on it.
    bool showWidgetView(std::shared_ptr<WidgetView> view);
    std::shared_ptr<WidgetView> getWidgetView() const;
    // The text blocks keep where they were moved; the view gets its page margin back and glides
    // home; no more re-fitting.
    void giveBackWidgetView();
    // The view glides (kGlideMilliseconds) to the largest size that fits, centred; a new button
    // bar replaces the previous one.
    void fitWidgetView();
    // Always true; a text block that does not bind adds nothing.
    bool addTextView(std::shared_ptr<VLCore::DataModel::TextWidget> text);
    // The view of the text block of that id lying on the widget shown, or empty.
    std::shared_ptr<TextView> findTextView(const VLCore::Guid& id);
    // The widget's text blocks of the page its annotations show (all of them when they show
    // every page, or when the widget has no annotation layer).
    void addChildTextViews();
    // After a document page turn: the text views of the old page store their places and go, the
    // new page's come. Asked for by the document while it draws (its file just opened), the
    // switch waits for the next frame: the subviews cannot change under their own drawing.
    void showPageTextViews(int page);
    // Ctrl + wheel and the zoom buttons: zooms the widget's picture about the point (the
    // container's centre for (0, 0) or a point off the content); past the ends the level snaps
    // to 1, or to 5 for the buttons.
    void onWheel(float factor, VLCore::Point point);
    // Ctrl + left-button drag pans: event 0 begin, 1 move, 2 end, 3 cancel.
    void onCtrlDrag(VLCore::Point point, int event);

    std::shared_ptr<ButtonBackgroundView> getButtonBar() const { return m_buttonBar; }
    const Transform& getContentTransform() const { return m_contentTransform; }
    float getFitScale() const { return m_fitScale; }
    float getOffsetX() const { return m_offsetX; }
    float getOffsetY() const { return m_offsetY; }
    float getZoomLevel() const { return m_zoomLevel; }
    float getPanX() const { return m_panX; }
    float getPanY() const { return m_panY; }
    float getContentWidth() const { return m_contentWidth; }
    float getContentHeight() const { return m_contentHeight; }
    bool isShown() const { return m_shown; }
    bool isClosing() const { return m_closing; }

private:
    // Moves the annotation layer the view had when it came in by dy (it may have none yet).
    void shiftAnnotations(float dy);
    // Every text view under the container hands its place to its text block's model.
    void storeTextPlaces(bool removeViews);
    // The page's handles let go of their selection and close their pop-up.
    static void releasePageSelection();

    std::shared_ptr<WidgetView> m_widgetView;
    std::shared_ptr<Gesture::ZoomGestureModel> m_zoomModel;
    float m_dragLastX = 0.0f;
    float m_dragLastY = 0.0f;
    std::shared_ptr<ButtonBackgroundView> m_buttonBar;
    Transform m_contentTransform;
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
    float m_fitScale = 1.0f;
    float m_zoomLevel = 1.0f;
    float m_minPanX = 0.0f;
    float m_minPanY = 0.0f;
    float m_panX = 0.0f;
    float m_panY = 0.0f;
    float m_contentWidth = 0.0f;
    float m_contentHeight = 0.0f;
    bool m_shown = false;
    bool m_closing = false;
    bool m_drawingSubviews = false;
    int m_pendingTextPage = kNoPendingPage;
    // The annotation view shifted on the way in, shifted back on the way out.
    std::shared_ptr<MarkableView> m_shiftedAnnotations;
};

}  // namespace View
}  // namespace VLRender
