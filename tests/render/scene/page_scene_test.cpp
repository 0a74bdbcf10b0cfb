#include "render/scene/page_scene.h"

#include "core/datamodel/base_widget.h"
#include "core/datamodel/markable_layer.h"
#include "core/datamodel/page.h"
#include "core/datamodel/stroke.h"
#include "core/hub/channel_board.h"
#include "core/json_data.h"
#include "core/point.h"
#include "render/camera.h"
#include "render/color_element.h"
#include "render/context.h"
#include "render/gesture/gesture_kind.h"
#include "render/model_layer.h"
#include "render/scene/fit_viewport.h"
#include "render/view/markable_view.h"
#include "render/view/single_page_view.h"
#include "support/app_notify_recorder.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

using namespace VLRender;
using nlohmann::json;
using VLCore::Point;
using VLRender::Scene::PageScene;
using VLRender::View::SinglePageView;

namespace {

std::shared_ptr<VLCore::DataModel::Page> makePage(int pageNo, const std::string& background,
                                                  json widgets = json::array()) {
    json text = VLTest::pageJson(VLTest::idText(pageNo));
    text["pageNo"] = pageNo;
    text["bgColor"] = background;
    text["widgets"] = std::move(widgets);
    auto page = std::make_shared<VLCore::DataModel::Page>();
    page->fromJson(VLCore::JsonData(text));
    return page;
}

class PageSceneTest : public VLTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        VLTest::clearAppNotifications();
        m_scene->setContext(m_context);
        m_scene->initialize();
        m_scene->setAnimationClock([this] { return m_ticks; });
    }
    void TearDown() override { VLCore::getChannelBoard()->setCurrentPage(nullptr); }

    void advance(int milliseconds) { m_ticks += milliseconds * VLCore::kTicksPerMillisecond; }
    void render() { m_scene->render(Transform()); }
    static float slideOf(const std::shared_ptr<SinglePageView>& view) {
        return view->getAnimationTransform().getMatrix()[12];
    }

    std::shared_ptr<Context> m_context = std::make_shared<Context>();
    std::shared_ptr<PageScene> m_scene = std::make_shared<PageScene>();
    int64_t m_ticks = 1000 * VLCore::kTicksPerMillisecond;
};

}  // namespace

TEST(FitViewport, CoverAndInsideModesFollowTheScreenAspect) {
    const struct {
        int screenWidth, screenHeight, mode, width, height;
    } cases[] = {
        {1600, 900, kFitCover, 2275, 1280},
        {1280, 1024, kFitCover, 2048, 1638},
        {1920, 1080, kFitCover, 2275, 1280},
        {1920, 1080, kFitInside, 2048, 1152},
        {1920, 1080, 9, 7, 7},
    };
    for (const auto& c : cases) {
        Camera camera;
        camera.setViewport(7, 7);
        fitViewport(camera, 2048, 1280, c.screenWidth, c.screenHeight, c.mode);
        EXPECT_EQ(camera.getWidth(), c.width) << c.screenWidth << "x" << c.screenHeight;
        EXPECT_EQ(camera.getHeight(), c.height) << c.screenWidth << "x" << c.screenHeight;
    }
}

TEST_F(PageSceneTest, CanvasPointsMapThroughTheInversionFallback) {
    m_scene->getCamera().setViewport(2048, 1280);
    Point point(0.5f, 0.5f);
    m_scene->mapFromScreen(point);
    EXPECT_FLOAT_EQ(point.getX(), 1025.0f);
    EXPECT_FLOAT_EQ(point.getY(), 639.0f);
}

TEST_F(PageSceneTest, PagesTurnBySlidingAndTheLeavingViewGoesAfterItsSlide) {
    m_scene->setPage(makePage(3, "#ff00ff00"));
    const auto three = m_scene->getPageView();
    render();
    EXPECT_EQ(slideOf(three), 0.0f) << "the first page shows at once";

    m_scene->setPage(makePage(4, "#ff00ff00"));
    const auto four = m_scene->getPageView();
    render();  // the slides start
    advance(150);
    render();
    EXPECT_FLOAT_EQ(slideOf(four), 1024.0f) << "4 enters from the right";
    EXPECT_FLOAT_EQ(slideOf(three), -1024.0f) << "3 leaves to the left";
    EXPECT_EQ(m_scene->pageViewCount(), 2u);
    advance(151);
    render();
    EXPECT_EQ(m_scene->pageViewCount(), 1u) << "3 dropped after its slide";
    EXPECT_EQ(m_scene->getPageView(), four);

    m_scene->setPage(makePage(3, "#ff00ff00"));
    const auto threeAgain = m_scene->getPageView();
    render();
    advance(150);
    render();
    EXPECT_FLOAT_EQ(slideOf(four), 1024.0f) << "the current page leaves to the right";
    EXPECT_FLOAT_EQ(slideOf(threeAgain), -1024.0f) << "the new one enters from the left";
    EXPECT_EQ(m_scene->hitTest(Point(1000, 600), kGestureSingleTouch, 0),
              threeAgain->getMarkableView())
        << "the new page takes input at once";

    advance(400);
    render();
    render();
    m_scene->setPage(makePage(3, "#ff00ff00"));
    EXPECT_EQ(m_scene->pageViewCount(), 1u) << "the same page again takes the old view's place";
    render();
    EXPECT_EQ(slideOf(m_scene->getPageView()), 0.0f) << "and does not slide";
}

// Pages turned faster than they slide (or while nothing is drawn) leave the scene holding only
// the page leaving and the page coming.
TEST_F(PageSceneTest, TurnsFasterThanTheSlidesKeepTwoPageViews) {
    for (int turn = 0; turn < 300; ++turn) {
        m_scene->setPage(makePage(1 + turn % 3, "#ff00ff00"));
        if (turn % 100 == 0) render();
    }
    EXPECT_EQ(m_scene->pageViewCount(), 2u);
    const auto last = m_scene->getPageView();
    EXPECT_EQ(last->getPageNumber(), 3);
    render();
    advance(400);
    render();
    render();
    EXPECT_EQ(m_scene->pageViewCount(), 1u);
    EXPECT_EQ(m_scene->getPageView(), last);
}

TEST_F(PageSceneTest, BackgroundIsThePagesOrTheBoardStylesAndTheApplicationIsTold) {
    m_scene->setPage(makePage(1, "#ff00ff00"));
    auto colour = m_scene->getPageView()->getBackground()->getColor();
    EXPECT_FLOAT_EQ(colour.g(), 1.0f);
    EXPECT_FLOAT_EQ(colour.r(), 0.0f);
    EXPECT_FLOAT_EQ(colour.a(), 1.0f);

    m_scene->setPage(makePage(2, ""));
    colour = m_scene->getPageView()->getBackground()->getColor();
    EXPECT_NEAR(colour.r(), 0xf2 / 255.0f, 1e-6) << "the style's 0xfff2f2f2, not black";
    EXPECT_FLOAT_EQ(colour.a(), 1.0f);
    EXPECT_EQ(VLTest::appNotifications(),
              (std::vector<std::string>{"notify_background_color_changed(#ff00ff00)",
                                        "notify_background_color_changed(0xfff2f2f2)"}));
}

TEST_F(PageSceneTest, UnboundPageViewIsNeverHit) {
    auto view = std::make_shared<SinglePageView>(m_context);
    view->setBounds(VLCore::Rect(0, 0, 2048, 1280));
    EXPECT_EQ(view->hitTest(Point(100, 100), kGesturePageSwipe, 0), nullptr);
    view->bindPage(makePage(1, "#ff00ff00"));
    EXPECT_EQ(view->hitTest(Point(100, 100), kGesturePageSwipe, 0), view);
    EXPECT_EQ(view->hitTest(Point(100, 100), kGestureSingleTouch, 0), view->getMarkableView());
}

TEST_F(PageSceneTest, ClearTakesStrokesAndWidgetsButRemoveAnswersForTheModel) {
    const auto page =
        makePage(1, "#ff00ff00", json::array({VLTest::imageWidgetJson(VLTest::idText(77), 5)}));
    VLCore::getChannelBoard()->setCurrentPage(page);
    m_scene->setPage(page);
    const auto view = m_scene->getPageView();
    auto stroke = std::make_shared<VLCore::DataModel::Stroke>();
    stroke->setId(VLCore::newGuid());
    stroke->finish();
    view->getMarkableView()->addStroke(stroke);
    EXPECT_EQ(page->getMarkableLayer()->getStrokes().size(), 1u);

    EXPECT_FALSE(m_scene->removeWidgetView(VLCore::Guid(VLTest::idText(78))));
    EXPECT_TRUE(m_scene->removeWidgetView(VLCore::Guid(VLTest::idText(77))))
        << "no view, but the page had the widget";
    EXPECT_TRUE(page->getWidgets().empty());

    view->clear();
    EXPECT_TRUE(page->getMarkableLayer()->getStrokes().empty());
    EXPECT_EQ(view->getMarkableView()->getCommittedLayer()->elementCount(), 1u)
        << "marked, dropped at the next frame";
}

// A page read again from the service holds strokes erased while it was on its way (by this
// board's user, say): the erasure went from the view being replaced, and the new view must not
// bring them back, on the page's ink or a widget's.
TEST_F(PageSceneTest, APageReadWhileAnErasureCameShowsWithoutTheErasedStroke) {
    const auto stroke = [] {
        auto made = std::make_shared<VLCore::DataModel::Stroke>();
        made->setId(VLCore::newGuid());
        made->addPoint(VLCore::DataModel::StylusPoint(100, 100, 0.5f), false);
        made->finish();
        return made;
    };
    const json widgets = json::array({VLTest::imageWidgetJson(VLTest::idText(77), 5)});
    const auto shown = makePage(1, "#ff00ff00", widgets);
    const auto onPage = stroke(), onWidget = stroke(), kept = stroke();
    const auto reread = makePage(1, "#ff00ff00", widgets);
    for (const auto& page : {shown, reread}) {
        page->getMarkableLayer()->addStroke(onPage);
        page->getMarkableLayer()->addStroke(kept);
        page->getWidgets().front()->getMarkableLayer()->addStroke(onWidget);
    }
    VLCore::getChannelBoard()->setCurrentPage(shown);
    m_scene->setPage(shown);
    const auto leaving = m_scene->getPageView();
    leaving->getMarkableView()->removeStroke(onPage->getId());
    for (const auto& view : leaving->getSubviews())
        if (view != leaving->getMarkableView() && view->getMarkableView())
            view->getMarkableView()->removeStroke(onWidget->getId());

    VLCore::getChannelBoard()->setCurrentPage(reread);
    m_scene->setPage(reread);
    const auto strokes = reread->getMarkableLayer()->getStrokes();
    EXPECT_EQ(strokes.count(onPage->getId()), 0u);
    EXPECT_EQ(strokes.count(kept->getId()), 1u);
    EXPECT_TRUE(reread->getWidgets().front()->getMarkableLayer()->getStrokes().empty());
    render();
    EXPECT_EQ(m_scene->getPageView()->getMarkableView()->getCommittedLayer()->elementCount(), 1u);
}
