/*
 * Implements the tree of views: drawing, hit testing, layout and the badges of acting
 * participants. Calls run from parent to child, and most tree walks hold the subview lock of each
 * level on the way down, while drawing works on a copy. Subviews and badges live in separate
 * containers with separate locks, which are taken one after the other and not nested. Layout
 * writes bounds top down, first a view's own anchors and then its children.
 */
#include "render/view/base_view.h"

#include "core/action/base_action.h"
#include "core/hub/channel_board.h"
#include "core/point.h"
#include "render/color_element.h"
#include "render/context.h"
#include "render/element_kind.h"
#include "render/gesture/gesture.h"
#include "render/gl/gl_model_layer.h"
#include "render/view/action_status_view.h"
#include "render/view/handle_container_view.h"

#include <algorithm>

namespace VLRender::View {

namespace {

// The pen's badge sits above the point so that the tip stays visible; the eraser's on it.
constexpr float kPenBadgeLift = 35.0f;
constexpr float kBadgeSize = 64.0f;

// Sets known to false for an unlisted code, so the caller can tell that from a real 0. For x 10
// and width 40, kRight gives 50 and kCenterX gives 30.
float attributeOf(const VLCore::Rect& r, int attribute, bool& known) {
    known = true;
    switch (attribute) {
        case LayoutAnchor::kLeft:
            return r.x();
        case LayoutAnchor::kRight:
            return r.x() + r.width();
        case LayoutAnchor::kTop:
            return r.y();
        case LayoutAnchor::kBottom:
            return r.y() + r.height();
        case LayoutAnchor::kWidth:
            return r.width();
        case LayoutAnchor::kHeight:
            return r.height();
        case LayoutAnchor::kCenterX:
            return r.x() + r.width() * 0.5f;
        case LayoutAnchor::kCenterY:
            return r.y() + r.height() * 0.5f;
        default:
            known = false;
            return 0.0f;
    }
}

}  // namespace

// The layer gets a plain pointer to this view, since shared_from_this cannot be used while the
// object is still being constructed.
BaseView::BaseView(std::shared_ptr<Context> context)
    : UIElement(std::move(context)), m_layer(std::make_shared<GL::GLModelLayer>(this)) {}

BaseView::~BaseView() = default;

void BaseView::setBounds(const VLCore::Rect& bounds) {
    m_bounds = bounds;
    layoutSubviews();
}

void BaseView::invalidate(bool) {
    if (m_context) m_context->requestRender(1);
}

void BaseView::draw(const Transform& world) {
    if (m_layer) m_layer->render(world);
}

void BaseView::drawOverlay(const Transform& world) {
    // A hidden view returns before the clean-up too, so its removed subviews stay listed until it
    // is drawn visible again.
    if (!m_visible) return;
    // The views are drawn from a copy, outside the locks: another thread that adds, finds or
    // raises a view (a received stroke looks its page up) need not wait for the frame, and the
    // copy holds the views drawn meanwhile.
    std::vector<std::shared_ptr<BaseView>> drawn;
    {
        std::lock_guard<std::mutex> guard(m_subviewMutex);
        m_subviews.remove_if([](const auto& view) { return view->getState() == kRemoved; });
        drawn.assign(m_subviews.begin(), m_subviews.end());
    }
    {
        std::lock_guard<std::mutex> guard(m_namedMutex);
        for (auto it = m_namedSubviews.begin(); it != m_namedSubviews.end();) {
            if (it->second->getState() == kRemoved) {
                // erase returns the next entry, so the iterator is advanced only in the other
                // branch.
                it = m_namedSubviews.erase(it);
            } else {
                // The badges come after every subview.
                drawn.push_back(it->second);
                ++it;
            }
        }
    }
    // A view one drawn before it marked removed is left out now and dropped at the next pass.
    for (const auto& view : drawn)
        if (view->getState() != kRemoved) view->render(world);
}

void BaseView::addSubview(std::shared_ptr<BaseView> view) {
    std::lock_guard<std::mutex> guard(m_subviewMutex);
    view->m_parent = this;
    m_subviews.push_back(std::move(view));
}

// The front of the list is drawn first and hit tested last, which puts the view behind its
// siblings.
void BaseView::insertSubviewAtBack(std::shared_ptr<BaseView> view) {
    std::lock_guard<std::mutex> guard(m_subviewMutex);
    view->m_parent = this;
    m_subviews.push_front(std::move(view));
}

// The inner scope releases the lock before the frame is requested, so the request does not run
// under it.
void BaseView::removeSubview(const std::shared_ptr<BaseView>& view) {
    {
        std::lock_guard<std::mutex> guard(m_subviewMutex);
        m_subviews.remove(view);
    }
    invalidate(true);
}

// This view's own checks gate its whole subtree: if it is hidden, not touch enabled or missed by
// the point, no subview is asked. Badges are not searched, as they are not in the subview list.
std::shared_ptr<BaseView> BaseView::hitTest(const VLCore::Point& point, int gestureKind,
                                            int editMode) {
    if (!m_touchEnabled || !m_visible) return nullptr;
    std::lock_guard<std::mutex> guard(m_subviewMutex);
    if (!UIElement::hitTest(point)) return nullptr;
    // Reverse drawing order, so where subviews overlap the one drawn last is asked first.
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it)
        if (auto hit = (*it)->hitTest(point, gestureKind, editMode)) return hit;
    return isGestureRegistered(editMode, gestureKind) ? sharedView() : nullptr;
}

// Swaps the drawn transform for the local one here, and the parent's current placement for its
// resting one. Example with plain x offsets: the parent is at 300 while sliding and rests at 0,
// and this view sits at 20, so its world offset is 320. Then above is 320 - 20 = 300, corrected to
// 0 - 300 + 300 = 0, and the result is 0 + 20 = 20.
VLCore::Matrix4 BaseView::inputWorldMatrix() const {
    const VLCore::Matrix4 world = getWorldTransform().getMatrix();
    const VLCore::Matrix4 drawn = getDrawnTransform().getMatrix();
    const VLCore::Matrix4 local = getLocalTransform().getMatrix();
    const VLCore::Matrix4 parentWorld =
        m_parent ? m_parent->getWorldTransform().getMatrix() : VLCore::Matrix4();
    const VLCore::Matrix4 parentRest = m_parent ? m_parent->inputWorldMatrix() : parentWorld;
    // With nothing animated here or higher up, the world matrix is returned as it is, without the
    // rounding that two inversions would bring.
    if (drawn == local && parentRest == parentWorld) return world;
    // world = above · drawn: the placement above this view, taken to rest when a parent slides.
    VLCore::Matrix4 above = world * VLCore::Matrix4(drawn).invert();
    if (!(parentRest == parentWorld))
        above = parentRest * VLCore::Matrix4(parentWorld).invert() * above;
    return above * local;
}

bool BaseView::acceptsTouch(int, int) {
    return true;
}

bool BaseView::onGesture(Gesture::BaseGesture& gesture) {
    auto* manipulation = dynamic_cast<Gesture::ManipulationGesture*>(&gesture);
    if (!manipulation) return false;
    setTransform(manipulation->getTransform());
    return true;
}

// The base has no content of its own to clear; it only passes the call down, with the lock held
// while the children run.
void BaseView::clearContent() {
    std::lock_guard<std::mutex> guard(m_subviewMutex);
    for (const auto& view : m_subviews) view->clearContent();
}

std::shared_ptr<BaseView> BaseView::findViewById(const VLCore::Guid& id) {
    // Goes through the virtual getId, so a derived view can answer with another id. The lock is
    // not needed for this view itself.
    if (getId() == id) return sharedView();
    std::lock_guard<std::mutex> guard(m_subviewMutex);
    for (const auto& view : m_subviews)
        if (auto found = view->findViewById(id)) return found;
    return nullptr;
}

const std::list<int>* BaseView::getGestureKinds(int editMode) const {
    const auto found = m_gestureKinds.find(editMode);
    // Points into the map, so it stays valid when other modes are added, but later registrations
    // for this mode show through it.
    return found == m_gestureKinds.end() ? nullptr : &found->second;
}

void BaseView::bringSubviewToFront(const std::shared_ptr<BaseView>& view, bool select) {
    {
        std::lock_guard<std::mutex> guard(m_subviewMutex);
        // The check keeps a view that is not a subview from being added by the push. remove drops
        // all equal entries, so a view listed twice ends up listed once.
        if (std::find(m_subviews.begin(), m_subviews.end(), view) != m_subviews.end()) {
            m_subviews.remove(view);
            m_subviews.push_back(view);
        }
    }
    if (!select) return;
    // Selected even when it is not one of this view's subviews.
    if (const auto handles = HandleContainerView::ofCurrentPage()) {
        handles->select(view);
        if (handles->isPopupShown()) handles->hidePopup();
    }
}

void BaseView::onElementInvalidated(VisualElement*, bool quiet) {
    if (!quiet) invalidate(true);
}

void BaseView::onSingleTouch(Gesture::SingleTouchInfo&) {}

void BaseView::onManipulation(Gesture::ManipulationInfo&) {}

void BaseView::onTap(int) {}

void BaseView::setBackgroundColor(const Color& color) {
    if (!m_background) {
        m_background = std::dynamic_pointer_cast<ColorElement>(
            m_layer->createElement(static_cast<int>(ElementKind::Color), m_context));
        // A failed creation leaves m_background null, so the next call tries again.
        if (!m_background) return;
        m_background->setColor(color);
        // Needed only for a new element; later changes of bounds reach it through layoutSubviews.
        m_background->setBounds(m_bounds);
    } else {
        // Taken out first, because the shared addElement call below would otherwise add it a
        // second time.
        m_layer->removeElement(m_background);
        m_background->setColor(color);
    }
    m_layer->addElement(m_background);
}

void BaseView::drawDecorations(const Transform&) {}

std::pair<int, int> BaseView::getBoardSize() const {
    const auto board = VLCore::getChannelBoard();
    return board ? board->getBoardSize()
                 : std::make_pair(VLCore::ChannelBoard::kDefaultBoardWidth,
                                  VLCore::ChannelBoard::kDefaultBoardHeight);
}

void BaseView::layoutSubviews() {
    if (m_background) m_background->setBounds(m_bounds);
    m_layer->setBounds(m_bounds);
    std::lock_guard<std::mutex> guard(m_subviewMutex);
    // Children are not given bounds from here; each derives its own from its anchors. The lock is
    // held meanwhile, so a child's layout must not add or remove subviews of this view.
    for (const auto& view : m_subviews) view->layoutInParent(m_bounds);
}

void BaseView::layoutInParent(const VLCore::Rect&) {
    // Anchors run in the order they were added, and each sees what the earlier ones wrote. A width
    // or height anchor must therefore come before a right, bottom or centre anchor, which uses
    // that size. A reference is read as it stands now, so a sibling later in the list still has
    // its previous bounds.
    for (const auto& anchor : m_anchors) applyAnchor(anchor);
    layoutSubviews();
}

// Example: a reference right edge of 100 with kSubtract and constant 8 gives 92; as the kRight
// target of a view 40 wide, that sets x to 52.
void BaseView::applyAnchor(const LayoutAnchor& anchor) {
    if (!anchor.reference) return;
    bool known = false;
    float v = attributeOf(anchor.reference->getBounds(), anchor.referenceAttribute, known);
    // An unknown attribute skips the operator, but the target is still set, to 0. An op of 0 uses
    // the reference value unchanged.
    if (known) {
        if (anchor.op == LayoutAnchor::kSubtract)
            v -= anchor.constant;
        else if (anchor.op == LayoutAnchor::kAdd)
            v += anchor.constant;
        else if (anchor.op == LayoutAnchor::kMultiply)
            v *= anchor.constant;
    }
    VLCore::Rect& b = m_bounds;
    // Right, bottom and centre targets are turned into a left or top position with the current
    // size.
    switch (anchor.target) {
        case LayoutAnchor::kLeft:
            b.setX(v);
            break;
        case LayoutAnchor::kRight:
            b.setX(v - b.width());
            break;
        case LayoutAnchor::kTop:
            b.setY(v);
            break;
        case LayoutAnchor::kBottom:
            b.setY(v - b.height());
            break;
        case LayoutAnchor::kWidth:
            b.width() = v;
            break;
        case LayoutAnchor::kHeight:
            b.height() = v;
            break;
        case LayoutAnchor::kCenterX:
            b.setX(v - b.width() * 0.5f);
            break;
        case LayoutAnchor::kCenterY:
            b.setY(v - b.height() * 0.5f);
            break;
        default:
            break;
    }
}

// The mode's list is created on first use, and a kind registered twice is stored twice.
void BaseView::registerGesture(int editMode, int gestureKind) {
    m_gestureKinds[editMode].push_back(gestureKind);
}

void BaseView::unregisterGesture(int editMode, int gestureKind) {
    const auto found = m_gestureKinds.find(editMode);
    if (found != m_gestureKinds.end()) found->second.remove(gestureKind);
}

std::shared_ptr<VLCore::BaseAction> BaseView::getAttachedAction() const {
    return m_attachedAction;
}

void BaseView::setAttachedAction(std::shared_ptr<VLCore::BaseAction> action) {
    m_attachedAction = std::move(action);
}

void BaseView::finishAttachedAction() {
    if (!m_attachedAction) return;
    // The action is let go only after finish returns, and a second call then finds nothing to do.
    m_attachedAction->finish();
    m_attachedAction.reset();
}

void BaseView::reservedHook(void*) {}

void BaseView::onPageSwipe(Gesture::PageSwipeGesture&) {}

bool BaseView::isGestureRegistered(int editMode, int gestureKind) const {
    // Asks the virtual getGestureKinds, so a view that overrides it also changes which touches
    // hitTest gives it.
    const std::list<int>* kinds = getGestureKinds(editMode);
    return kinds && std::find(kinds->begin(), kinds->end(), gestureKind) != kinds->end();
}

bool BaseView::containsSubview(const std::shared_ptr<BaseView>& view) const {
    std::lock_guard<std::mutex> guard(m_subviewMutex);
    return std::find(m_subviews.begin(), m_subviews.end(), view) != m_subviews.end();
}

std::list<std::shared_ptr<BaseView>> BaseView::getSubviews() const {
    std::lock_guard<std::mutex> guard(m_subviewMutex);
    // A copy, so the caller can walk it without the lock and its views stay alive meanwhile.
    return m_subviews;
}

void BaseView::addNamedSubview(const std::string& name, std::shared_ptr<BaseView> view) {
    std::lock_guard<std::mutex> guard(m_namedMutex);
    // Unlike addSubview, this sets no parent; makeActionStatusView does that for badges.
    m_namedSubviews.emplace(name, std::move(view));
}

std::shared_ptr<BaseView> BaseView::getNamedSubview(const VLCore::Guid& id) const {
    std::lock_guard<std::mutex> guard(m_namedMutex);
    // Keys are compared as text, so only entries added under the same str() form are found.
    const auto found = m_namedSubviews.find(id.str());
    return found == m_namedSubviews.end() ? nullptr : found->second;
}

void BaseView::addLayoutAnchor(int target, UIElement* reference, int referenceAttribute, int op,
                               float constant) {
    // The reference is a plain pointer read again at each layout, so the element must outlive this
    // view's anchors.
    m_anchors.push_back(LayoutAnchor{reference, target, referenceAttribute, op, constant});
}

std::shared_ptr<ActionStatusView> BaseView::makeActionStatusView(int kind, const VLCore::Guid& user,
                                                                 bool withUser) {
    auto badge = std::make_shared<ActionStatusView>(m_context);
    badge->setParent(this);
    if (kind == kBadgePen || kind == kBadgeEraser) {
        // Set before setKind and setUser, which size their pictures from these bounds. Any other
        // kind yields a badge with no bounds set here and no pictures.
        badge->setBounds(VLCore::Rect(0.0f, 0.0f, kBadgeSize, kBadgeSize));
        badge->setKind(kind);
        if (withUser) badge->setUser(user);
    }
    return badge;
}

void BaseView::updateActionStatus(int kind, int phase, const VLCore::Guid& user,
                                  const VLCore::Point& at, bool withUser) {
    const float x = at.getX();
    // Example: at (200, 100) the pen's badge goes to (200, 65) and the eraser's to (200, 100).
    const float y = kind == kBadgePen ? at.getY() - kPenBadgeLift : at.getY();
    switch (phase) {
        case kBadgeShow:
            if (auto badge = makeActionStatusView(kind, user, withUser)) {
                // Placed before it is added, so a draw on another thread cannot show it at its
                // starting position.
                badge->moveTo(x, y);
                addNamedSubview(user.str(), badge);
            }
            break;
        case kBadgeMove:
            // A user without a badge, or a named view of another type, is left alone.
            if (auto badge = std::dynamic_pointer_cast<ActionStatusView>(getNamedSubview(user)))
                badge->moveTo(x, y);
            break;
        case kBadgeEnd:
        case kBadgeCancel:
            // The entry itself leaves the map in drawOverlay, once its state reads removed.
            if (auto badge = getNamedSubview(user)) badge->remove();
            break;
        default:
            break;
    }
}

}  // namespace VLRender::View
