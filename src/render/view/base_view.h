#pragma once

#include "core/guid.h"
#include "render/ui_element.h"

#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace VLCore {
class BaseAction;
class Point;
}  // namespace VLCore

namespace VLRender {

class Color;
class ColorElement;
class ModelLayer;
class VisualElement;

namespace Gesture {
class BaseGesture;
class PageSwipeGesture;
struct ManipulationInfo;
struct SingleTouchInfo;
}  // namespace Gesture

namespace View {

class ActionStatusView;
class MarkableView;

// One rule of a view's layout: an attribute of this view's bounds taken from an attribute of a
// reference element's bounds, optionally shifted or scaled by a constant.
struct LayoutAnchor {
    // Attribute codes, for the target and for the reference alike.
    enum Attribute { kLeft, kRight, kTop, kBottom, kWidth, kHeight, kCenterX, kCenterY };
    // Operators: reference value - constant, constant + value, constant x value.
    enum Operator { kSubtract = 1, kAdd = 2, kMultiply = 3 };

    UIElement* reference = nullptr;
    int target = kLeft;
    int referenceAttribute = kLeft;
    int op = 0;
    float constant = 0.0f;
};

// The base of every view: an element that owns an ordered list of subviews drawn after its own
// element layer, an optional background colour, the gestures it accepts per edit mode, layout
// anchors and the keyed action-status badges drawn in front of everything else.
//
// Locks, outer before inner: the subview mutex of a parent, then of its children. Neither is
// recursive, so nothing reached from a child's layout, hit test or clear may change the subviews
// of an ancestor (views are drawn without them held): marking a view removed is how it leaves
// during a pass.
class BaseView : public UIElement {
public:
    explicit BaseView(std::shared_ptr<Context> context);
    ~BaseView() override;

    // Stores the bounds, then lays the subviews out.
    void setBounds(const VLCore::Rect& bounds) override;
    // Asks the render context for a frame, whatever the argument.
    void invalidate(bool force) override;
    void draw(const Transform& world) override;
    // The subviews in list order, then the badges, drawn outside the locks; removed ones are
    // dropped first.
    void drawOverlay(const Transform& world) override;

    // Appends (in front of every other subview); no duplicate check, no render request.
    virtual void addSubview(std::shared_ptr<BaseView> view);
    virtual void insertSubviewAtBack(std::shared_ptr<BaseView> view);
    // Erases every entry of the view, then asks for a frame.
    virtual void removeSubview(const std::shared_ptr<BaseView>& view);
    virtual const VLCore::Guid& getId() const { return m_id; }
    // The frontmost touch-enabled view of this subtree under the scene point that registered
    // the gesture kind for the edit mode; empty when none.
    using UIElement::hitTest;
    virtual std::shared_ptr<BaseView> hitTest(const VLCore::Point& point, int gestureKind,
                                              int editMode);
    // Whether the view takes a touch at that point; every view does.
    virtual bool acceptsTouch(int x, int y);
    // A manipulation replaces the local transform; other gestures are not taken.
    virtual bool onGesture(Gesture::BaseGesture& gesture);
    virtual void clearContent();
    virtual std::shared_ptr<MarkableView> getMarkableView() const { return nullptr; }
    // Depth first, this view first; the null id finds the first view that still has it.
    virtual std::shared_ptr<BaseView> findViewById(const VLCore::Guid& id);
    // An action the view drives on its own; finishing it closes it on the wire and lets it go.
    virtual std::shared_ptr<VLCore::BaseAction> getAttachedAction() const;
    virtual void finishAttachedAction();
    virtual void onEnterStandalone() {}
    virtual void onExitStandalone() {}
    // The kinds registered for the edit mode; null when none.
    virtual const std::list<int>* getGestureKinds(int editMode) const;
    // Moves the subview to the front; with select the page's handles select the view (even one
    // that is not a subview) and a shown pop-up closes.
    virtual void bringSubviewToFront(const std::shared_ptr<BaseView>& view, bool select);
    // A slot kept free for extensions; no view uses it.
    virtual void reservedHook(void* argument);
    // Called by the view's layer when one of its elements changed; quiet ones ask for nothing.
    virtual void onElementInvalidated(VisualElement* element, bool quiet);
    virtual void onSingleTouch(Gesture::SingleTouchInfo& info);
    virtual void onPageSwipe(Gesture::PageSwipeGesture& gesture);
    virtual void onManipulation(Gesture::ManipulationInfo& info);
    virtual void onTap(int pointerId);
    // A colour element of the view's bounds, appended to the layer (after its other elements).
    virtual void setBackgroundColor(const Color& color);
    virtual bool allowsGestureTakeover() { return m_takeoverAllowed; }
    virtual void drawDecorations(const Transform& world);
    virtual std::pair<int, int> getBoardSize() const;
    virtual void layoutSubviews();
    // Applies the anchors to the own bounds, then lays the subviews out.
    virtual void layoutInParent(const VLCore::Rect& parentBounds);

    void setId(const VLCore::Guid& id) { m_id = id; }
    bool isTouchEnabled() const { return m_touchEnabled; }
    void setTouchEnabled(bool enabled) { m_touchEnabled = enabled; }
    void registerGesture(int editMode, int gestureKind);
    // Every registration of the kind for the edit mode goes; the mode's list stays.
    void unregisterGesture(int editMode, int gestureKind);
    bool isGestureRegistered(int editMode, int gestureKind) const;
    bool containsSubview(const std::shared_ptr<BaseView>& view) const;
    std::list<std::shared_ptr<BaseView>> getSubviews() const;
    BaseView* getParent() const { return m_parent; }
    // Where the view lies at rest: its world transform without the animations of it and of the
    // views above it. A touch while a page slides in lands where the page comes to lie, as the
    // page's ink is drawn there once it lies still.
    VLCore::Matrix4 inputWorldMatrix() const override;
    void setParent(BaseView* parent) { m_parent = parent; }
    // A name already present keeps its view; the new one is not kept.
    void addNamedSubview(const std::string& name, std::shared_ptr<BaseView> view);
    std::shared_ptr<BaseView> getNamedSubview(const VLCore::Guid& id) const;
    void addLayoutAnchor(int target, UIElement* reference, int referenceAttribute, int op,
                         float constant);
    bool isScaleEnabled() const { return m_scaleEnabled; }
    void setScaleEnabled(bool enabled) { m_scaleEnabled = enabled; }

    // The badge showing that a participant acts here: kind 1 pen (anchored 35 units above the
    // point), 6 eraser. Phase 0 shows it, 3 moves it, 1 and 2 remove it, others do nothing.
    std::shared_ptr<ActionStatusView> makeActionStatusView(int kind, const VLCore::Guid& user,
                                                           bool withUser);
    void updateActionStatus(int kind, int phase, const VLCore::Guid& user, const VLCore::Point& at,
                            bool withUser);

    void setAttachedAction(std::shared_ptr<VLCore::BaseAction> action);
    std::shared_ptr<ModelLayer> getModelLayer() const { return m_layer; }
    std::shared_ptr<ColorElement> getBackground() const { return m_background; }

protected:
    std::shared_ptr<BaseView> sharedView() {
        return std::static_pointer_cast<BaseView>(shared_from_this());
    }

    bool m_touchEnabled = false;
    bool m_takeoverAllowed = true;

private:
    void applyAnchor(const LayoutAnchor& anchor);

    VLCore::Guid m_id;
    std::list<std::shared_ptr<BaseView>> m_subviews;
    mutable std::mutex m_subviewMutex;
    mutable std::mutex m_namedMutex;
    std::map<int, std::list<int>> m_gestureKinds;
    BaseView* m_parent = nullptr;
    bool m_scaleEnabled = true;
    std::map<std::string, std::shared_ptr<BaseView>> m_namedSubviews;
    std::shared_ptr<ModelLayer> m_layer;
    std::shared_ptr<ColorElement> m_background;
    std::vector<LayoutAnchor> m_anchors;
    std::shared_ptr<VLCore::BaseAction> m_attachedAction;
};

}  // namespace View
}  // namespace VLRender
