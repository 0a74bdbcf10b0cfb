/*
 * Binds document widgets to office views and checks page turning, loading and failure states, and
 * the size at which a page is rendered. A test registers a resource, with or without its PDF in
 * the cache, wraps it in a widget and binds a view to that. It then draws into an off-screen
 * buffer to read pixels, or reads the size of the page's frame. Binding needs the resource to be
 * registered first, and changes that arrive through a status or a remote action are checked after
 * a draw.
 */
#include "render/view/office_view.h"

#include "cache/resource_convert_info.h"
#include "cache/resource_info.h"
#include "cache/resource_service.h"
#include "core/action/base_executor.h"
#include "core/action/manipulation_action.h"
#include "core/datamodel/office_widget.h"
#include "core/datamodel/page.h"
#include "core/hub/channel_board.h"
#include "render/camera.h"
#include "render/color.h"
#include "render/context.h"
#include "render/gesture/manipulation_info.h"
#include "render/gl/gl_render_service.h"
#include "render/media/frame.h"
#include "render/media/pdf_source.h"
#include "render/render_parameters.h"
#include "render/view/loading_view.h"
#include "render/view/markable_view.h"
#include "render/view/office_page_view.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"
#include "support/gl_test_context.h"
#include "support/source_path.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace VLRender;
using View::OfficeView;
using VLCore::Rect;

namespace {

// Buffer, camera viewport and render viewport all use this size, which puts the pixel (100, 50)
// read by the tests in the middle.
constexpr int kOfficeWidth = 200;
constexpr int kOfficeHeight = 100;
// Ties a resource to its file: the resource carries this value and the cached copy is named after
// it, so both must use the same one.
constexpr const char* kPdfMd5 = "00112233445566778899aabbccddeeff";

// Document widgets drawn into the test FBO, one board unit per pixel. The fixture's document
// has three pages: white, one blue square over the whole page, white.
class OfficeViews : public VLTest::EngineFixture {
protected:
    OfficeViews() : m_gl(true, kOfficeWidth, kOfficeHeight) {}

    void SetUp() override {
        EngineFixture::SetUp();
        // A fatal check here ends the setup and keeps the test body from running without a GL
        // context. The render service is initialised only after the context has been set up for
        // OpenGL ES 2.
        ASSERT_TRUE(m_gl.isValid());
        ASSERT_TRUE(m_context->init(Context::kOpenGLES2));
        std::dynamic_pointer_cast<GL::GLRenderService>(m_context->getRenderService())->init();
        m_camera.setViewport(kOfficeWidth, kOfficeHeight);
        // The camera and the parameters are linked by pointer, so a draw with the world transform
        // reads these members directly; they have to live as long as the drawing goes on.
        m_parameters.setCamera(&m_camera);
        m_world.setParameters(&m_parameters);
        m_context->getRenderService()->setViewport(0, 0, kOfficeWidth, kOfficeHeight);
    }
    // The resource service is shared by the whole process, so its entries are cleared before
    // another test registers a resource with the same checksum.
    void TearDown() override { VLCache::ResourceService::instance().clear(); }

    // The three-page PDF as a resource; its file is in the cache when asked.
    std::shared_ptr<VLCache::ResourceInfo> document(int status, bool cached) {
        // Each resource gets a new id but the same checksum. Status and cached file are set
        // independently, which lets a test describe a document still uploading with no file yet.
        auto resource = std::make_shared<VLCache::ResourceInfo>(
            VLCore::newGuid().str(), "pages.pdf", "pages.pdf", kPdfMd5, false);
        resource->setStatus(status);
        VLCache::ResourceService::instance().addResource(resource);
        if (cached) cacheDocument();
        return resource;
    }
    void cacheDocument() {
        // Copying without an overwrite option throws if the target exists, so this can run only
        // once per cache directory: either through document() or by a direct call, not both.
        std::filesystem::copy_file(VLTest::sourcePath("tests/data/media/three_pages.pdf"),
                                   m_dir.file(std::string(kPdfMd5) + ".pdf"));
    }
    std::shared_ptr<VLCore::DataModel::OfficeWidget> widget(
        const std::shared_ptr<VLCache::ResourceInfo>& resource, const Rect& bounds, int page) {
        auto made = std::make_shared<VLCore::DataModel::OfficeWidget>();
        // Widgets made here share one id, so a test that puts two on the same page would have to
        // change it.
        made->setId(VLCore::Guid(VLTest::idText(50)));
        made->setBounds(bounds);
        made->setPageNumber(page);
        // The getter hands out a reference, and assigning through it is what links the widget to
        // its resource.
        made->getResourceId() = resource->getResourceId();
        return made;
    }
    std::shared_ptr<OfficeView> bound(const std::shared_ptr<VLCore::DataModel::OfficeWidget>& w) {
        auto view = std::make_shared<OfficeView>(m_context);
        // Binding is expected to succeed even when the file is missing or the document has failed;
        // the view then shows its loading view.
        EXPECT_TRUE(view->bindWidget(w));
        return view;
    }
    // The first frame makes the GL buffers, the second draws.
    void drawTwice(UIElement& element) {
        for (int i = 0; i < 2; ++i) {
            // Opaque black matches neither the white pages nor the blue one, so a spot the view
            // leaves undrawn can't pass for a page.
            m_context->getRenderService()->clear(Color(0, 0, 0, 255));
            element.render(m_world);
        }
    }
    void expectPixel(int x, int y, int r, int g, int b, const char* what) {
        const auto p = m_gl.pixel(x, y);
        EXPECT_NEAR(p[0], r, 3) << what;
        EXPECT_NEAR(p[1], g, 3) << what;
        EXPECT_NEAR(p[2], b, 3) << what;
    }
    // Gives 0 x 0 while there is no page view or no frame, so a size check fails with a readable
    // result and no null pointer is followed.
    static std::pair<int, int> frameSize(const OfficeView& view) {
        const auto page = view.getPageView();
        const auto frame = page ? page->getFrame() : nullptr;
        return frame ? std::make_pair(frame->getWidth(), frame->getHeight()) : std::make_pair(0, 0);
    }

    VLTest::GLTestContext m_gl;
    std::shared_ptr<Context> m_context = std::make_shared<Context>();
    Camera m_camera;
    RenderParameters m_parameters;
    Transform m_world;
};

}  // namespace

TEST_F(OfficeViews, APlainPdfShowsItsPagesAtTheirSizeOnTheBoard) {
    const auto resource = document(VLCache::kStatusSuccess, true);
    const auto model = widget(resource, Rect(0, 80, 600, 800), 2);
    const auto view = bound(model);
    EXPECT_EQ(view->getWidgetKind(), 0);
    EXPECT_EQ(view->getBounds(), Rect(0, 80, 600, 800)) << "a plain PDF keeps the widget's bounds";
    EXPECT_EQ(view->getCurrentPage(), 2);
    EXPECT_EQ(view->getPageCount(), 3);
    // The far corner of the extents is the point (w, h): 600 x (800 - 80).
    EXPECT_EQ(frameSize(*view), std::make_pair(600, 720));
    EXPECT_EQ(view->getLoadingView(), nullptr);
    drawTwice(*view);
    expectPixel(100, 50, 0, 0, 255, "page 2 is the blue square");

    const auto info = view->getMenuInfo();
    EXPECT_EQ(info.currentPage, 2);
    EXPECT_EQ(info.pageCount, 3);
    EXPECT_TRUE(info.isDocument);
    EXPECT_EQ(info.text, "pages.pdf");
    // The vectors are compared element by element, so the order of the actions counts as well as
    // the set.
    EXPECT_EQ(view->getBarActions(), (std::vector<int>{0, 1, 10, 9, 11, 5, 16}));
    EXPECT_EQ(view->getResourceId(), resource->getResourceId().str());
    EXPECT_EQ(view->getResourcePath(), m_dir.file(std::string(kPdfMd5) + ".pdf"));

    // Holding the page view shows that asking for the page already on display returns false and
    // keeps the very same object.
    const auto shown = view->getPageView();
    EXPECT_FALSE(view->goToPage(2)) << "the page shown";
    EXPECT_EQ(view->getPageView(), shown);
    // Page 7 of 3 is refused without touching the view's current page or the number stored in the
    // widget.
    EXPECT_FALSE(view->goToPage(7)) << "a page the document lacks";
    EXPECT_EQ(view->getCurrentPage(), 2);
    EXPECT_EQ(model->getPageNumber(), 2);

    // From page 2 the first step reaches page 3 and the second is refused. A successful step also
    // writes the number to the widget and moves the ink view to that page.
    EXPECT_TRUE(view->nextPage());
    EXPECT_FALSE(view->nextPage()) << "past the last page";
    EXPECT_EQ(model->getPageNumber(), 3);
    drawTwice(*view);
    expectPixel(100, 50, 255, 255, 255, "page 3 is white");
    ASSERT_NE(view->getMarkableView(), nullptr);
    EXPECT_EQ(view->getMarkableView()->getPageNumber(), 3) << "the ink of that page";
    EXPECT_EQ(view->getMarkableView()->getId(), model->getId());

    // Two steps lead from 3 to 1; the third has nowhere to go and leaves the page at 1.
    EXPECT_TRUE(view->previousPage());
    EXPECT_TRUE(view->previousPage());
    EXPECT_FALSE(view->previousPage()) << "before page 1";
    EXPECT_EQ(view->getCurrentPage(), 1);
}

TEST_F(OfficeViews, APageAskedForBeforeTheFileIsThereIsTheFirstShown) {
    const auto resource = document(VLCache::kStatusUploading, false);
    const auto model = widget(resource, Rect(0, 0, 200, 100), 1);
    const auto view = bound(model);
    ASSERT_NE(view->getLoadingView(), nullptr);
    // The call returns false because no page can be shown yet, but the number is kept as the
    // current page and decides which page appears first.
    EXPECT_FALSE(view->goToPage(2));
    EXPECT_EQ(view->getCurrentPage(), 2);
    EXPECT_EQ(view->getPageView(), nullptr);

    // The file is put in the cache before the status is announced, so that it can be found once
    // the view acts on the news.
    cacheDocument();
    resource->notifyStatus(VLCache::kStatusLocal, 0, 0.0f, 0);
    drawTwice(*view);
    EXPECT_EQ(view->getLoadingView(), nullptr);
    ASSERT_NE(view->getPageView(), nullptr);
    EXPECT_EQ(view->getPageView()->getPageNumber(), 2);
    expectPixel(100, 50, 0, 0, 255, "page 2 at the first render");
}

TEST_F(OfficeViews, AFailedDocumentShowsTheFailurePicture) {
    // Failed at binding, and failed while it was awaited.
    const auto failed = bound(widget(document(VLCache::kStatusFail, false), Rect(0, 0, 50, 50), 1));
    ASSERT_NE(failed->getLoadingView(), nullptr);
    // As this test uses it, state 1 is the failure picture and state 0 the waiting one seen below.
    EXPECT_EQ(failed->getLoadingView()->getAnimationView()->getState(), 1);

    const auto resource = document(VLCache::kStatusUploading, false);
    const auto awaited = bound(widget(resource, Rect(0, 0, 50, 50), 1));
    EXPECT_EQ(awaited->getLoadingView()->getAnimationView()->getState(), 0);
    // The change reaches a view that is already bound, so the picture is checked only after it has
    // been drawn again.
    resource->notifyStatus(VLCache::kStatusFail, 0, 0.0f, 0);
    drawTwice(*awaited);
    EXPECT_EQ(awaited->getLoadingView()->getAnimationView()->getState(), 1);
}

TEST_F(OfficeViews, AConvertedDocumentTakesItsConversionSize) {
    auto resource = std::make_shared<VLCache::ResourceInfo>(VLCore::newGuid().str(), "report.docx",
                                                            "report.docx", kPdfMd5, false);
    auto converted = std::make_shared<VLCache::ResourceConvertInfo>();
    // The resource keeps its .docx name while the conversion names the PDF that is really opened,
    // with its checksum and page size.
    converted->name = "report.pdf";
    converted->md5 = kPdfMd5;
    converted->type = "pdf";
    converted->width = 612;
    converted->height = 792;
    resource->setConvertInfo(converted);
    VLCache::ResourceService::instance().addResource(resource);
    cacheDocument();
    const auto view = bound(widget(resource, Rect(0, 80, 400, 300), 1));
    // The top left corner (0, 80) stays, and the far corner (400, 300) gives way to the
    // conversion's (612, 792). The frame is then 612 wide and 792 - 80 = 712 high.
    EXPECT_EQ(view->getBounds(), Rect(0, 80, 612, 792));
    EXPECT_EQ(frameSize(*view), std::make_pair(612, 712));
}

TEST_F(OfficeViews, APinchEndingPastFiveTimesRendersThePageAtTheCappedSize) {
    const auto view =
        bound(widget(document(VLCache::kStatusSuccess, true), Rect(0, 80, 200, 280), 1));
    EXPECT_EQ(frameSize(*view), std::make_pair(200, 200));
    // Two fingers sit at equal distance on both sides of (500, 500), so the gesture scales without
    // moving its centre. The distance between them is twice the spread.
    const auto pinch = [&](int state, float spread) {
        Gesture::ManipulationInfo info;
        info.state = state;
        info.points = {VLCore::Point(500 - spread, 500), VLCore::Point(500 + spread, 500)};
        view->onManipulation(info);
    };
    pinch(0, 50);
    pinch(1, 100);
    pinch(1, 400);
    pinch(1, 1000);
    pinch(2, 1000);
    // The spread grows from 50 to 1000, a factor of 20, but the scale in elements 0 and 5 stops at
    // 5. The page is rendered again to match: 5 x 200 = 1000 each way.
    const auto m = view->getLocalTransform().getMatrix();
    EXPECT_FLOAT_EQ(m[0], 5.0f);
    EXPECT_FLOAT_EQ(m[5], 5.0f);
    EXPECT_EQ(frameSize(*view), std::make_pair(1000, 1000)) << "rendered again at 5 x 200";
}

TEST_F(OfficeViews, ARemoteMoveEndingOnTheViewRendersItsPageAtTheNewSize) {
    const auto model = widget(document(VLCache::kStatusSuccess, true), Rect(0, 0, 100, 100), 1);
    auto page = VLTest::numberedPage(1, 1);
    page->addWidget(model);
    // The widget's page is made the board's current one before the action runs, and the action
    // names both of them by id.
    VLCore::getChannelBoard()->setCurrentPage(page);
    const auto view = bound(model);
    EXPECT_EQ(frameSize(*view), std::make_pair(100, 100));

    auto action = std::make_shared<VLCore::ManipulationAction>();
    action->setTargetId(model->getId());
    action->setParentId(page->getId());
    VLCore::DataModel::MatrixData grown;
    grown.set(0, 0, 300, 300);
    // One begin and one end with the same matrix are enough: the view goes straight to the new
    // size.
    action->appendSample({0, grown, 1000});
    action->appendSample({2, grown, 1010});
    action->getExecutor()->setTarget(view);
    ASSERT_TRUE(action->prepareExecutor());
    action->execute();
    EXPECT_TRUE(action->isExecuted());
    // The widget is 100 wide and the matrix makes it 300, hence a scale of 3.
    EXPECT_FLOAT_EQ(view->getLocalTransform().getMatrix()[0], 3.0f);
    // MuPDF and the page's texture belong to the render thread: the next frame renders.
    drawTwice(*view);
    EXPECT_EQ(frameSize(*view), std::make_pair(300, 300));
    // The fixture's teardown clears only the resources, so the page is taken off the board here.
    VLCore::getChannelBoard()->setCurrentPage(nullptr);
}
