/*
 * Exercises trees of BaseView objects through their state, without reading any pixels. Several
 * changes only settle in a render pass: hit tests rely on the world transforms it computes, and
 * views marked by remove() or by an ended badge leave their parent there. The tests therefore call
 * render() on the root between such a change and its check. Other changes, such as removeSubview()
 * or a new front view, must show at once.
 */
#include "render/view/base_view.h"

#include "core/action/base_action.h"
#include "core/point.h"
#include "render/color.h"
#include "render/color_element.h"
#include "render/context.h"
#include "render/gesture/gesture_kind.h"
#include "render/model_layer.h"
#include "render/transform.h"
#include "render/view/action_status_view.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

using namespace VLRender;
using VLCore::Point;
using VLCore::Rect;
using VLRender::View::ActionStatusView;
using VLRender::View::BaseView;

namespace {

std::shared_ptr<BaseView> makeView(const std::shared_ptr<Context>& context, const Rect& bounds,
                                   bool touch = true) {
    auto view = std::make_shared<BaseView>(context);
    view->setBounds(bounds);
    view->setTouchEnabled(touch);
    return view;
}

class ViewTree : public VLTest::EngineFixture {
protected:
    // The root is rendered under a default Transform, so points given to hitTest() are in the same
    // coordinates as the root's own bounds.
    void render(BaseView& view) { view.render(Transform()); }

    std::shared_ptr<Context> m_context = std::make_shared<Context>();
};

}  // namespace

TEST_F(ViewTree, HitTestsFollowTouchFlagsOrderAndRegistrations) {
    auto root = makeView(m_context, Rect(0, 0, 1000, 1000));
    // Touch is off for this parent alone. Its child is enabled and registered, so a miss at (50,
    // 50) shows that a disabled view shuts out its whole subtree.
    auto disabledParent = makeView(m_context, Rect(0, 0, 100, 100), false);
    auto hiddenChild = makeView(m_context, Rect(0, 0, 100, 100));
    hiddenChild->registerGesture(0, kGestureSingleTouch);
    disabledParent->addSubview(hiddenChild);
    auto back = makeView(m_context, Rect(200, 0, 100, 100));
    // This view covers x 250 to 350 and the one before it x 200 to 300. At 275 they overlap and
    // the order decides, at 225 only the earlier one is hit.
    auto front = makeView(m_context, Rect(250, 0, 100, 100));
    for (const auto& v : {back, front}) v->registerGesture(0, kGestureSingleTouch);
    auto inkOnly = makeView(m_context, Rect(500, 0, 100, 100));
    inkOnly->registerGesture(0, kGestureSingleTouch);
    for (const auto& v : {disabledParent, back, front, inkOnly}) root->addSubview(v);
    render(*root);  // world transforms

    const struct {
        Point at;
        int kind;
        int mode;
        std::shared_ptr<BaseView> expected;
        const char* what;
    } cases[] = {
        {Point(50, 50), kGestureSingleTouch, 0, nullptr, "child of a disabled parent"},
        {Point(275, 50), kGestureSingleTouch, 0, front, "the later sibling wins"},
        {Point(225, 50), kGestureSingleTouch, 0, back, "only the earlier one there"},
        {Point(550, 50), kGestureSingleTouch, 0, inkOnly, "(0, 1) in mode 0"},
        {Point(550, 50), kGestureSingleTouch, 1, nullptr, "mode 1"},
        {Point(550, 50), kGestureSingleTouch, 2, nullptr, "mode 2"},
        {Point(550, 50), kGestureSingleTouch, 3, nullptr, "mode 3"},
        {Point(550, 50), kGestureTap, 0, nullptr, "another kind"},
        {Point(600, 50), kGestureSingleTouch, 0, nullptr, "on the right edge"},
        {Point(1500, 50), kGestureSingleTouch, 0, nullptr, "outside the root"},
    };
    // The right edge is exclusive: a view at x 500 with width 100 is hit at 550 but not at 600.
    // The root covers most of these points yet is never returned, as it has no gesture registered.
    for (const auto& c : cases)
        EXPECT_EQ(root->hitTest(c.at, c.kind, c.mode), c.expected) << c.what;

    // No render pass comes between this call and the hit test, so the new order has to count
    // immediately.
    root->bringSubviewToFront(back, false);
    EXPECT_EQ(root->hitTest(Point(275, 50), kGestureSingleTouch, 0), back) << "brought to front";
}

TEST_F(ViewTree, RemovedAndDoubledSubviewsLeaveTheList) {
    auto root = makeView(m_context, Rect(0, 0, 100, 100));
    auto twice = makeView(m_context, Rect(0, 0, 10, 10));
    auto marked = makeView(m_context, Rect(0, 0, 10, 10));
    root->addSubview(twice);
    // Adding a view again is not filtered out: the list holds it twice, which with the marked view
    // makes three entries. One removeSubview() call then drops both.
    root->addSubview(twice);
    root->addSubview(marked);
    EXPECT_EQ(root->getSubviews().size(), 3u);
    EXPECT_EQ(twice->getParent(), root.get());

    // Removal has to ask for a new frame, or the removed view would stay on screen. Only a rise is
    // checked, not how many requests were made.
    const uint64_t before = m_context->getRenderRequestCount();
    root->removeSubview(twice);
    EXPECT_EQ(root->getSubviews().size(), 1u) << "both entries";
    EXPECT_GT(m_context->getRenderRequestCount(), before);

    // Unlike removeSubview() on the parent, remove() only marks the view, and the parent's list
    // changes when it is next rendered.
    marked->remove();
    EXPECT_TRUE(root->containsSubview(marked)) << "kept until the next pass";
    render(*root);
    EXPECT_FALSE(root->containsSubview(marked));
}

TEST_F(ViewTree, AnchorsPlaceAViewAgainstItsReference) {
    auto parent = makeView(m_context, Rect(0, 0, 100, 100));
    auto free = makeView(m_context, Rect(5, 5, 20, 20));
    auto anchored = makeView(m_context, Rect(0, 0, 30, 20));
    // Ties the view's right edge to the parent's right edge minus 10. At a parent width of 200
    // that edge lies at 190, and with the view's own width of 30 the left edge is 160.
    anchored->addLayoutAnchor(VLRender::View::LayoutAnchor::kRight, parent.get(),
                              VLRender::View::LayoutAnchor::kRight,
                              VLRender::View::LayoutAnchor::kSubtract, 10.0f);
    parent->addSubview(free);
    parent->addSubview(anchored);
    // Resizing the parent triggers the layout. The result must follow the new width, as the old
    // one of 100 would put the view at x 60.
    parent->setBounds(Rect(0, 0, 200, 100));
    EXPECT_EQ(free->getBounds(), Rect(5, 5, 20, 20));
    EXPECT_EQ(anchored->getBounds(), Rect(160, 0, 30, 20)) << "right edge 10 inside the parent's";
}

TEST_F(ViewTree, SecondBackgroundReplacesTheFirstAfterTheOtherElements) {
    auto view = makeView(m_context, Rect(0, 0, 100, 50));
    view->setBackgroundColor(Color(255, 0, 0, 255));
    const auto first = view->getBackground();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getBounds(), Rect(0, 0, 100, 50));
    // The second colour goes into the existing element: the pointer stays the same and the layer
    // still holds a single element.
    view->setBackgroundColor(Color(0, 0, 255, 255));
    EXPECT_EQ(view->getBackground(), first);
    EXPECT_EQ(view->getModelLayer()->elementCount(), 1u);
    // Colour components read back in the range 0 to 1, so 255 becomes 1.0.
    EXPECT_FLOAT_EQ(first->getColor().b(), 1.0f);
    EXPECT_FLOAT_EQ(first->getColor().r(), 0.0f);
}

TEST_F(ViewTree, BadgesSitAtTheirAnchorOncePerParticipant) {
    auto view = makeView(m_context, Rect(0, 0, 1000, 1000));
    const VLCore::Guid eraserUser = VLCore::newGuid();
    const VLCore::Guid penUser = VLCore::newGuid();
    auto place = [&](const VLCore::Guid& user) {
        const auto badge = std::dynamic_pointer_cast<ActionStatusView>(view->getNamedSubview(user));
        const VLCore::Matrix4 m = badge->getLocalTransform().getMatrix();
        // Elements 12 and 13 of the matrix are its x and y translation. The badge is dereferenced
        // unchecked, so place() may only be used for a participant that has one.
        return Point(m[12], m[13]);
    };

    // The anchor depends on the kind: a badge of kind 6 sits right at the point, one of kind 1
    // sits 35 higher, so y 200 becomes 165.
    view->updateActionStatus(6, 0, eraserUser, Point(300, 200), false);
    view->updateActionStatus(1, 0, penUser, Point(300, 200), false);
    EXPECT_EQ(place(eraserUser).getY(), 200.0f);
    EXPECT_EQ(place(penUser).getX(), 300.0f);
    EXPECT_EQ(place(penUser).getY(), 165.0f);
    const auto badge = std::dynamic_pointer_cast<ActionStatusView>(view->getNamedSubview(penUser));
    EXPECT_EQ(badge->getBounds(), Rect(0, 0, 64, 64));
    EXPECT_EQ(badge->getKind(), 1);

    // Phase 0 for a participant who already has a badge neither adds a second one nor moves the
    // first.
    view->updateActionStatus(1, 0, penUser, Point(10, 10), false);
    EXPECT_EQ(place(penUser).getY(), 165.0f) << "the first badge stays";
    view->updateActionStatus(1, 7, penUser, Point(10, 10), false);
    EXPECT_EQ(place(penUser).getY(), 165.0f) << "phase 7 does nothing";
    // Phase 3 moves the existing badge with the same offset: 100 - 35 = 65.
    view->updateActionStatus(1, 3, penUser, Point(10, 100), false);
    EXPECT_EQ(place(penUser).getY(), 65.0f);
    // This participant has no badge to move. Nothing is asserted, the call just has to cope with
    // that.
    view->updateActionStatus(1, 3, VLCore::newGuid(), Point(10, 100), false);

    // Phase 1 ends the badge of this participant only, so the other one has to survive the same
    // pass.
    view->updateActionStatus(6, 1, eraserUser, Point(0, 0), false);
    render(*view);
    EXPECT_EQ(view->getNamedSubview(eraserUser), nullptr) << "dropped at the next pass";
    EXPECT_NE(view->getNamedSubview(penUser), nullptr);
}

TEST_F(ViewTree, FindViewByIdSearchesDepthFirst) {
    auto root = makeView(m_context, Rect(0, 0, 100, 100));
    auto child = makeView(m_context, Rect(0, 0, 10, 10));
    auto grandChild = makeView(m_context, Rect(0, 0, 10, 10));
    const VLCore::Guid id = VLCore::newGuid();
    // Every view gets an id of its own, so the search has to pass two mismatches on its way down
    // before it finds the grandchild.
    root->setId(VLCore::newGuid());
    child->setId(VLCore::newGuid());
    grandChild->setId(id);
    child->addSubview(grandChild);
    root->addSubview(child);
    EXPECT_EQ(root->findViewById(id), grandChild);
    EXPECT_EQ(root->findViewById(VLCore::newGuid()), nullptr);
}

TEST_F(ViewTree, UnregisteringAKindRemovesAllItsRegistrationsForThatModeOnly) {
    const auto view = makeView(m_context, Rect(0, 0, 10, 10));
    view->registerGesture(0, kGestureSingleTouch);
    view->registerGesture(0, kGestureManipulation);
    // Registering the same kind twice keeps two entries in mode 0, and the single unregister below
    // must clear both while leaving mode 1 alone.
    view->registerGesture(0, kGestureSingleTouch);
    view->registerGesture(1, kGestureSingleTouch);
    view->unregisterGesture(0, kGestureSingleTouch);
    view->unregisterGesture(2, kGestureSingleTouch);
    ASSERT_TRUE(view->getGestureKinds(0));
    EXPECT_EQ(*view->getGestureKinds(0), std::list<int>{kGestureManipulation});
    EXPECT_TRUE(view->isGestureRegistered(1, kGestureSingleTouch));
    EXPECT_FALSE(view->getGestureKinds(2)) << "no list is made for a mode never registered";
    view->unregisterGesture(0, kGestureManipulation);
    ASSERT_TRUE(view->getGestureKinds(0)) << "the emptied list stays";
    EXPECT_TRUE(view->getGestureKinds(0)->empty());
}

TEST_F(ViewTree, FinishingTheAttachedActionFinishesItOnceAndLetsItGo) {
    // Counts finish() calls, so that a repeated finish can be told from a single one.
    struct FinishCounter : VLCore::BaseAction {
        bool finish() override {
            ++finished;
            return true;
        }
        int finished = 0;
    };
    const auto view = makeView(m_context, Rect(0, 0, 10, 10));
    view->finishAttachedAction();  // none attached: nothing to do
    const auto action = std::make_shared<FinishCounter>();
    view->setAttachedAction(action);
    EXPECT_EQ(view->getAttachedAction(), action);
    view->finishAttachedAction();
    // The first call released the action, so this one finds nothing attached and the counter stays
    // at 1.
    view->finishAttachedAction();
    EXPECT_EQ(action->finished, 1);
    EXPECT_FALSE(view->getAttachedAction());
}
