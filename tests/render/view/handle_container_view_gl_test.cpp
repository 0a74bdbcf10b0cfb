/*
 * Checks the widget handles with a real GL ES 2 context: their drawing by reading pixels back, and
 * the document pop-up and scale corner on a PDF. The fixture checks the GL context, then starts
 * the render service, sets the camera and parameters behind m_world, and last sets up the board.
 * Tests select a view on the shared m_handles, render or lay it out, and send touches to the parts
 * by hand. Documents are registered in the process-wide resource service, so teardown empties it
 * for the next test.
 */
#include "render/view/handle_container_view.h"

#include "cache/resource_info.h"
#include "cache/resource_service.h"
#include "core/action/command_action.h"
#include "core/datamodel/office_widget.h"
#include "core/datamodel/page.h"
#include "core/hub/channel_board.h"
#include "core/matrix4.h"
#include "render/camera.h"
#include "render/color.h"
#include "render/context.h"
#include "render/gesture/single_touch_info.h"
#include "render/gl/gl_render_service.h"
#include "render/media/frame.h"
#include "render/render_parameters.h"
#include "render/scene/main_screen.h"
#include "render/scene/page_scene.h"
#include "render/transform.h"
#include "render/view/office_page_view.h"
#include "render/view/office_view.h"
#include "render/view/rectangle_handle_view.h"
#include "render/view/second_handle_view.h"
#include "render/view/widget_handle_button.h"
#include "render/view/widget_scale_button.h"
#include "render/view/widget_view.h"
#include "support/app_notify_recorder.h"
#include "support/board_json.h"
#include "support/gl_test_context.h"
#include "support/page_handles_fixture.h"
#include "support/source_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

using namespace VLRender;
using VLCore::Rect;

namespace {

constexpr int kContainerWidth = 400;
constexpr int kContainerHeight = 300;
constexpr int kGrey = 128;
constexpr const char* kPdfMd5 = "00112233445566778899aabbccddeeff";

// The handles of the board's page drawn into the test FBO over a grey clear, one board unit per
// pixel.
class HandlesGL : public VLTest::PageHandlesFixture {
protected:
    HandlesGL() : m_gl(true, kContainerWidth, kContainerHeight) {
        m_context = std::make_shared<Context>();
    }

    // service() dereferences the render service at once, so it may be used only after
    // Context::init has succeeded. A failed ASSERT leaves SetUp early, and GoogleTest then skips
    // the test body.
    void SetUp() override {
        ASSERT_TRUE(m_gl.isValid());
        ASSERT_TRUE(m_context->init(Context::kOpenGLES2));
        service().init();
        m_camera.setViewport(kContainerWidth, kContainerHeight);
        m_parameters.setCamera(&m_camera);
        m_world.setParameters(&m_parameters);
        service().setViewport(0, 0, kContainerWidth, kContainerHeight);
        PageHandlesFixture::SetUp();
    }
    void TearDown() override {
        PageHandlesFixture::TearDown();
        VLCache::ResourceService::instance().clear();
    }

    GL::GLRenderService& service() {
        return *std::dynamic_pointer_cast<GL::GLRenderService>(m_context->getRenderService());
    }
    // The first frame makes the GL buffers, the second draws.
    void drawTwice(UIElement& element) {
        for (int i = 0; i < 2; ++i) {
            // Each pass starts from fresh grey, so a translucent part is blended once: white at 80
            // % gives 0.8 * 255 + 0.2 * 128, about 230, well over the 215 the bar is tested
            // against.
            service().clear(Color(kGrey, kGrey, kGrey, 255));
            service().enableBlending();
            element.render(m_world);
            service().disableBlending();
        }
    }
    int grey(int x, int y) { return m_gl.pixel(x, y)[1]; }

    // An office widget on the page showing the three-page fixture document at the page.
    std::shared_ptr<View::OfficeView> document(int page) {
        auto resource = std::make_shared<VLCache::ResourceInfo>(
            VLCore::newGuid().str(), "pages.pdf", "pages.pdf", kPdfMd5, false);
        resource->setStatus(VLCache::kStatusSuccess);
        VLCache::ResourceService::instance().addResource(resource);
        // The PDF is stored under the md5 given to the resource, a fixed name rather than a digest
        // of the file. copy_file without options fails when the target exists, so a second
        // document in the same directory needs another name.
        std::filesystem::copy_file(VLTest::sourcePath("tests/data/media/three_pages.pdf"),
                                   m_dir.file(std::string(kPdfMd5) + ".pdf"));
        auto widget = std::make_shared<VLCore::DataModel::OfficeWidget>();
        widget->setId(VLCore::Guid(VLTest::idText(50)));
        widget->setParentId(m_page->getId());
        widget->setBounds(Rect(0, 80, 300, 400));
        widget->setPageNumber(page);
        widget->getResourceId() = resource->getResourceId();
        // The model joins the page and the board is told to add its view, which is then looked up
        // by the widget's id. No view, or one of another type, gives null, which the callers
        // assert against.
        m_page->addWidget(widget);
        m_board->addWidgetView(m_page->getId(), widget);
        return std::dynamic_pointer_cast<View::OfficeView>(
            m_board->getMainScreen()->findViewById(widget->getId()));
    }

    VLTest::GLTestContext m_gl;
    Camera m_camera;
    RenderParameters m_parameters;
    Transform m_world;
};

// A tap without a move: state 0 begins the touch and state 2 ends it. The point keeps its default,
// so this suits buttons that act on the state alone.
void press(View::BaseView& button) {
    for (int state : {0, 2}) {
        Gesture::SingleTouchInfo info;
        info.state = state;
        button.onSingleTouch(info);
    }
}

}  // namespace

TEST_F(HandlesGL, ASelectedImageGetsTheWhiteBarAboveItAndTheDarkFrameAroundIt) {
    // The top at 120 leaves room for the bar, which spans x 50 to 350 and y 40 to 120. Sampling at
    // x = 80 stays left of the grip (170 to 230) and of the more part (270 to 350), so the plain
    // strip is read.
    selectAt(m_image, Rect(50, 120, 300, 100));
    drawTwice(*m_handles);
    EXPECT_GT(grey(80, 80), 215) << "the bar, white at 80 %, 80 high above the image";
    EXPECT_GT(grey(80, 45), 215);
    EXPECT_GT(grey(80, 115), 215);
    EXPECT_NEAR(grey(80, 30), kGrey, 3) << "above the bar";
    EXPECT_LT(grey(50, 170), 100) << "the frame's left edge";
    EXPECT_LT(grey(200, 219), 100) << "the frame's bottom edge";
    EXPECT_NEAR(grey(200, 170), kGrey, 3) << "inside the frame the image shows through";
    EXPECT_NEAR(grey(200, 240), kGrey, 3) << "below the frame";
    EXPECT_NEAR(grey(20, 170), kGrey, 3) << "left of the frame";

    m_handles->clearSelection();
    drawTwice(*m_handles);
    EXPECT_NEAR(grey(80, 80), kGrey, 3) << "no handles without a selection";
    EXPECT_NEAR(grey(50, 170), kGrey, 3);
}

TEST_F(HandlesGL, ADocumentPopupHoldsThePageButtonsAndNextOnTheLastPageStillAnnounces) {
    const auto office = document(3);
    ASSERT_TRUE(office);
    ASSERT_EQ(office->getPageCount(), 3);
    m_handles->select(office);
    m_handles->draw(Transform());
    m_handles->showPopup();
    const auto popup = m_handles->getPopupView();
    ASSERT_TRUE(popup);
    // Three pages add two page buttons to the five others, and 7 rows of 100 plus 20 make 720.
    EXPECT_EQ(popup->getSubviews().size(), 7u);
    EXPECT_EQ(popup->getBounds().height(), 720);
    const auto next = popup->getButton(View::kButtonNextPage);
    ASSERT_TRUE(next);

    VLTest::clearAppNotifications();
    press(*next);
    EXPECT_EQ(office->getCurrentPage(), 3);
    const auto sent = commandsWith(VLCore::kCommandDocumentPage).at(0);
    EXPECT_EQ(sent["CommandParameter"], "3");
    EXPECT_EQ(sent["targetId"], office->getId().str());
    EXPECT_EQ(VLTest::appNotifications(),
              (std::vector<std::string>{"notify_doc_page_number_changed(3,3,true,)"}));
    EXPECT_TRUE(m_handles->isPopupShown()) << "rebuilt beside the bar";
    EXPECT_NE(m_handles->getPopupView(), popup);

    VLTest::clearAppNotifications();
    // The first press replaced the pop-up, so the button is fetched from the new one.
    press(*m_handles->getPopupView()->getButton(View::kButtonPreviousPage));
    EXPECT_EQ(office->getCurrentPage(), 2);
    // Notifications were cleared but sent commands pile up, so this press is the second entry, at
    // index 1.
    EXPECT_EQ(commandsWith(VLCore::kCommandDocumentPage, 2).at(1)["CommandParameter"], "2");
    EXPECT_EQ(VLTest::appNotifications(),
              (std::vector<std::string>{"notify_doc_page_number_changed(2,3,true,)"}));
}

TEST_F(HandlesGL, ReleasingTheScaleCornerRendersTheDocumentPageForItsNewSize) {
    const auto office = document(1);
    ASSERT_TRUE(office);
    selectAt(office, Rect(0, 80, 300, 400));
    const auto pageWidth = [&] { return office->getPageView()->getFrame()->getWidth(); };
    const int before = pageWidth();
    const auto corner = m_handles->getRectangleHandleView()->getScaleButton();
    // The touch travels 300 by 400, the widget's own size, and so doubles it to 600 by 800.
    for (auto [state, x, y] :
         {std::make_tuple(0, 300.0f, 400.0f), std::make_tuple(1, 300.0f, 400.0f),
          std::make_tuple(1, 600.0f, 800.0f)}) {
        Gesture::SingleTouchInfo info;
        info.state = state;
        info.point = VLCore::Point(x, y);
        corner->onSingleTouch(info);
    }
    EXPECT_EQ(pageWidth(), before) << "rendered again only at the release";
    // The release carries no point: the size reached by the moves counts. The tolerance of 2
    // leaves room for rounding to whole pixels.
    Gesture::SingleTouchInfo end;
    end.state = 2;
    corner->onSingleTouch(end);
    EXPECT_NEAR(pageWidth(), 2 * before, 2);
}
