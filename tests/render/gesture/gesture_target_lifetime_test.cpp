/*
 * Drives gestures on views and checks that nothing keeps a view alive once its last outside owner
 * is gone. The table's lambdas each build a view, feed it a run of gesture records and return a
 * weak pointer; the shared pointer local to the lambda dies at the return, so the loop can ask at
 * once whether the view has expired. The fixture puts a page on the shared board before the test
 * and takes it off afterwards, and the eraser case takes its markable layer and owner id from that
 * page.
 */
#include "core/datamodel/image_widget.h"
#include "core/datamodel/page.h"
#include "core/hub/channel_board.h"
#include "core/rect.h"
#include "render/context.h"
#include "render/gesture/gesture_phase.h"
#include "render/gesture/manipulation_info.h"
#include "render/gesture/single_touch_info.h"
#include "render/view/image_view.h"
#include "render/view/markable_view.h"
#include "render/view/widget_container_view.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"
#include "support/leak_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace VLRender;
using VLCore::Point;

namespace {

// The fingers lie symmetrically about x 500 at y 400. A spread of 50 puts them at 450 and 550, so
// they are 100 apart, and their midpoint stays in place whatever the spread.
Gesture::ManipulationInfo twoFingers(int state, float spread) {
    Gesture::ManipulationInfo info;
    info.state = state;
    info.points = {Point(500.0f - spread, 400.0f), Point(500.0f + spread, 400.0f)};
    return info;
}

Gesture::SingleTouchInfo touch(int state, float x, float y) {
    Gesture::SingleTouchInfo info;
    info.state = state;
    info.point = Point(x, y, 0.5f);
    return info;
}

// The board's current page; each case drives a gesture on a view nobody else holds, lets go of
// the view and hands back a watch on it.
class GestureTargetLifetime : public VLTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        m_page = VLTest::numberedPage(1, 3);
        board().setCurrentPage(m_page);
    }
    // The board comes from a global accessor and the eraser case changes its mode, so ink mode is
    // set here along with dropping the page.
    void TearDown() override {
        board().setEditMode(0, VLCore::kEditInk);
        board().setCurrentPage(nullptr);
    }

    VLCore::ChannelBoard& board() { return *VLCore::getChannelBoard(); }

    std::shared_ptr<Context> m_context = std::make_shared<Context>();
    std::shared_ptr<VLCore::DataModel::Page> m_page;
};

}  // namespace

// A gesture model the view holds must not hold the view in turn: the pair would outlive every
// other owner and leak with everything the view holds.
TEST_F(GestureTargetLifetime, AViewWithAGestureGoesWithItsLastOwner) {
    using Scenario = std::function<std::weak_ptr<View::BaseView>()>;
    const struct {
        const char* name;
        Scenario run;
    } cases[] = {
        {"two fingers on a widget, cut off before their end",
         [this] {
             auto widget = std::make_shared<VLCore::DataModel::ImageWidget>();
             widget->setId(VLCore::Guid(VLTest::idText(40)));
             widget->setBounds(VLCore::Rect(0, 80, 800, 600));
             m_page->addWidget(widget);
             auto view = std::make_shared<View::ImageView>(m_context);
             EXPECT_TRUE(view->bindWidget(widget));
             // The run stops after the move with no kEnd, so whatever the view keeps for a running
             // gesture is still there when its owner goes.
             for (auto info : {twoFingers(kBegin, 50), twoFingers(kMove, 80)})
                 view->onManipulation(info);
             return std::weak_ptr<View::BaseView>(view);
         }},
        {"a pinch on the widget container that ends",
         [this] {
             auto container = std::make_shared<View::WidgetContainerView>(m_context);
             container->setBounds(VLCore::Rect(0, 0, 2048, 1152));
             // The finger distance grows from 100 to 300 and the gesture does end, which covers
             // what a view may keep after a finished pinch.
             for (auto info : {twoFingers(kBegin, 50), twoFingers(kMove, 100),
                               twoFingers(kMove, 150), twoFingers(kEnd, 150)})
                 container->onManipulation(info);
             return std::weak_ptr<View::BaseView>(container);
         }},
        {"an eraser touch cut off before its end",
         [this] {
             // The mode has to be set before the first touch, so that the touches arrive while the
             // board is in eraser mode.
             board().setEditMode(0, VLCore::kEditEraser);
             auto view = std::make_shared<View::MarkableView>(m_context);
             view->setBounds(VLCore::Rect(0, 0, 2048, 1280));
             view->setMarkableLayer(m_page->getMarkableLayer());
             view->setOwnerId(m_page->getId());
             for (auto info : {touch(kBegin, 300, 150), touch(kMove, 300, 400)})
                 view->onSingleTouch(info);
             return std::weak_ptr<View::BaseView>(view);
         }},
    };
    for (const auto& c : cases) {
        // The weak pointer is expired only if no shared owner is left, so a cycle through the
        // gesture model shows up here under the case's name.
        EXPECT_TRUE(c.run().expired()) << c.name;
        EXPECT_FALSE(VLTest::leaksFound()) << c.name;
    }
}
