#include "core/clock.h"
#include "core/datamodel/markable_layer.h"
#include "core/datamodel/page.h"
#include "core/datamodel/stroke.h"
#include "core/hub/channel_board.h"
#include "core/json_data.h"
#include "io/velorin_service.h"
#include "render/context.h"
#include "render/gl/gl_render_service.h"
#include "render/gl/ink_cache.h"
#include "render/scene/main_screen.h"
#include "render/scene/page_scene.h"
#include "render/view/markable_view.h"
#include "render/view/single_page_view.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"
#include "support/gl_test_context.h"

#include <QImage>
#include <QOpenGLFramebufferObject>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

using namespace VLRender;
using VLCore::DataModel::Page;
using VLCore::DataModel::Stroke;
using VLCore::DataModel::StylusPoint;

namespace {

constexpr int kMainWidth = 160;
constexpr int kMainHeight = 100;

// A main screen made by the board, drawing into the test FBO.
class MainScreenGL : public VLTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ASSERT_TRUE(m_gl.isValid());
        ASSERT_TRUE(m_context->init(Context::kOpenGLES2));
        std::dynamic_pointer_cast<GL::GLRenderService>(m_context->getRenderService())->init();
        m_context->setRenderMode(Context::kOnDemand);
    }
    void TearDown() override {
        board().releaseScreen("PRIMARY");
        board().setCurrentPage(nullptr);
    }

    VLCore::ChannelBoard& board() { return *VLCore::getChannelBoard(); }
    std::shared_ptr<MainScreen> screen(int width, int height) {
        return board().createMainScreen(0, "PRIMARY", width, height, m_context);
    }
    void showPage() {
        auto page = std::make_shared<VLCore::DataModel::Page>();
        nlohmann::json text = VLTest::pageJson(VLTest::idText(1));
        text["bgColor"] = "#ff0000ff";
        page->fromJson(VLCore::JsonData(text));
        board().setCurrentPage(page);
    }

    VLTest::GLTestContext m_gl{true, kMainWidth, kMainHeight};
    std::shared_ptr<Context> m_context = std::make_shared<Context>();
};

}  // namespace

TEST_F(MainScreenGL, PageSceneCameraCoversTheBoardAtTheScreensAspect) {
    showPage();
    const struct {
        int width, height, cameraWidth, cameraHeight;
    } cases[] = {{1600, 900, 2275, 1280}, {1280, 1024, 2048, 1638}};
    for (const auto& c : cases) {
        const auto main = screen(c.width, c.height);
        const Camera& camera = main->getPageScene()->getCamera();
        EXPECT_EQ(camera.getWidth(), c.cameraWidth) << c.width << "x" << c.height;
        EXPECT_EQ(camera.getHeight(), c.cameraHeight) << c.width << "x" << c.height;
    }
    board().resizeScreen("PRIMARY", 1600, 900);
    EXPECT_EQ(board().getMainScreen()->getPageScene()->getCamera().getWidth(), 2275);
}

TEST_F(MainScreenGL, OnDemandSixFramesDrawTheSeventhNeitherDrawsNorClears) {
    const auto main = screen(kMainWidth, kMainHeight);
    EXPECT_TRUE(main->render()) << "no page yet: the loading view";
    showPage();
    main->setPage(board().getCurrentPage());
    int frames = 0;
    while (main->render() && frames < 20) ++frames;  // the GL buffers are made on the way
    ASSERT_LT(frames, 20) << "the screen settles";
    EXPECT_EQ(m_gl.pixel(80, 50)[2], 255) << "the page's blue";

    main->getPageScene()->getPageView()->invalidate(false);
    for (int frame = 1; frame <= 6; ++frame) EXPECT_TRUE(main->render()) << frame;
    m_context->getRenderService()->clear(Color(255, 0, 0, 255));
    const uint64_t counted = main->getFrameCounter().getFrames();
    EXPECT_FALSE(main->render());
    EXPECT_EQ(main->getFrameCounter().getFrames(), counted) << "a skipped frame is not counted";
    EXPECT_EQ(m_gl.pixel(80, 50)[0], 255) << "a skipped frame leaves the surface alone";

    main->getPageScene()->getPageView()->invalidate(true);
    EXPECT_TRUE(main->render()) << "an invalidate draws again";
    EXPECT_EQ(m_gl.pixel(80, 50)[2], 255);
}

namespace {

// The default board (2048 x 1280) at 8 units a pixel: the slide frames below move the pages by
// whole pixels, so that a page drawn there is its settled picture shifted.
constexpr int kTurnWidth = 256;
constexpr int kTurnHeight = 160;
constexpr int kSlideMilliseconds = 300;
// Channel levels a pixel may differ by: the rounding of the cached ink's premultiplied colours.
constexpr int kTurnTolerance = 3;
// Pixels of a slide frame that may differ where the two pages meet: the samples of an edge
// shared by both pages' pictures resolve a little differently from each page's alone.
constexpr int kSeamPixels = 8;

struct PageInk {
    const char* colour;
    int strokes;
    // Where the strokes start across the page and which way they lean, so that two pages' ink
    // differs everywhere.
    float offset;
    float lean;
};

// A page read from its JSON, as a page turn delivers it, with its ink in the markable layer.
std::shared_ptr<Page> pageWithInk(int pageNo, const PageInk& ink) {
    nlohmann::json text = VLTest::pageJson(VLTest::idText(pageNo));
    text["pageNo"] = pageNo;
    text["pageSum"] = 2;
    text["bgColor"] = "#fff2f2f2";
    auto page = std::make_shared<Page>();
    page->fromJson(VLCore::JsonData(text));
    for (int i = 0; i < ink.strokes; ++i) {
        auto stroke = std::make_shared<Stroke>();
        stroke->setId(VLCore::newGuid());
        stroke->setOrder(static_cast<uint32_t>(i));
        stroke->setPageNumber(pageNo);
        stroke->getPenStyle().setStrokeColor(ink.colour);
        stroke->getPenStyle().setStrokeThickness(6);
        const float x = ink.offset + 1600.0f * static_cast<float>(i) / ink.strokes;
        for (int step = 0; step <= 40; ++step) {
            const float t = static_cast<float>(step) / 40.0f;
            stroke->addPoint(StylusPoint(x + ink.lean * t, 80.0f + 1100.0f * t, 0.5f), false);
        }
        stroke->finish();
        page->getMarkableLayer()->addStroke(stroke);
    }
    return page;
}

bool sameColour(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= kTurnTolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= kTurnTolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= kTurnTolerance;
}

// Pixels of a slide frame that are not what the two pages' settled pictures, each moved by its
// shift, put there.
int misplacedPixels(const QImage& frame, const QImage& leaving, int leavingShift,
                    const QImage& arriving, int arrivingShift) {
    int misplaced = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const int fromArriving = x - arrivingShift;
            const bool arrives = fromArriving >= 0 && fromArriving < arriving.width();
            const QRgb expected =
                arrives ? arriving.pixel(fromArriving, y) : leaving.pixel(x - leavingShift, y);
            misplaced += !sameColour(frame.pixel(x, y), expected);
        }
    return misplaced;
}

// The board's main screen drawing into a framebuffer of the test's, its page turns on the
// test's clock.
class PageTurnGL : public MainScreenGL {
protected:
    void SetUp() override {
        MainScreenGL::SetUp();
        m_screen = screen(kTurnWidth, kTurnHeight);
        ASSERT_TRUE(m_screen);
    }
    void TearDown() override {
        m_target.reset();
        MainScreenGL::TearDown();
    }

    // Frames go into a framebuffer of that many samples, as a canvas's may be; false when the
    // driver has none.
    bool useSamples(int samples) {
        QOpenGLFramebufferObjectFormat format;
        format.setSamples(samples);
        m_target = std::make_unique<QOpenGLFramebufferObject>(kTurnWidth, kTurnHeight, format);
        return m_target->isValid() && m_target->format().samples() == format.samples();
    }
    void show(const std::shared_ptr<Page>& page) {
        m_screen->setPage(page);
        // The scene is made with the first page, which takes the clock the scene had then.
        const auto scene = m_screen->getPageScene();
        scene->setAnimationClock([this] { return m_ticks; });
        scene->getPageView()->setAnimationClock([this] { return m_ticks; });
    }
    QImage frame() {
        m_target->bind();
        m_screen->render();
        QImage image = m_target->toImage();
        m_gl.makeCurrent();
        return image;
    }
    // Past the end of any slide, the page shown alone.
    QImage settled() {
        advance(kSlideMilliseconds + 1);
        frame();
        return frame();
    }
    void advance(int milliseconds) { m_ticks += milliseconds * VLCore::kTicksPerMillisecond; }

    std::shared_ptr<MainScreen> m_screen;
    std::unique_ptr<QOpenGLFramebufferObject> m_target;
    int64_t m_ticks = 1000 * VLCore::kTicksPerMillisecond;
};

}  // namespace

// Every frame of a page turn shows the page being left and the page arriving side by side, each
// with its own ink, from the turn's first frame to its last: back to a page of ink from a blank
// one and forward again, and between two pages of different ink; with and without samples. The
// page arriving may be delivered again, before the turn's first frame or during its slide: the
// slide goes on as it was. Delivered again once shown, a page stays in place.
TEST_F(PageTurnGL, EachFrameOfASlideShowsBothPagesWithTheirOwnInk) {
    const PageInk none{"#ff000000", 0, 0, 0};
    const PageInk red{"#ffd01010", 120, 60, 300};
    const PageInk blue{"#ff1040c0", 90, 310, -250};
    const struct {
        const char* name;
        PageInk first, second;
    } cases[] = {{"ink and a blank page", red, none}, {"two pages of different ink", red, blue}};
    constexpr int kNever = -1;
    for (const auto& c : cases)
        for (const int samples : {0, 4}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(samples) + " samples");
            ASSERT_TRUE(useSamples(samples));
            const auto page = [&c](bool second) {
                return second ? pageWithInk(2, c.second) : pageWithInk(1, c.first);
            };
            show(page(false));
            const QImage one = settled();
            show(page(true));
            const QImage two = settled();
            EXPECT_GT(misplacedPixels(one, two, 0, two, 0), 2000) << "the pages differ";

            for (const int again : {kNever, 0, 150})
                // Back to page 1, which enters from the left, then forward to page 2 again.
                for (const bool forward : {false, true}) {
                    SCOPED_TRACE(std::string(forward ? "forward" : "back") +
                                 ", delivered again at " + std::to_string(again));
                    show(page(forward));
                    const QImage& leaving = forward ? one : two;
                    const QImage& arriving = forward ? two : one;
                    for (const int at : {0, 75, 150, 225, 300}) {
                        if (at == again) show(page(forward));
                        const int moved = kTurnWidth * at / kSlideMilliseconds;
                        const int leavingShift = forward ? -moved : moved;
                        const int arrivingShift = forward ? kTurnWidth - moved : moved - kTurnWidth;
                        EXPECT_LE(misplacedPixels(frame(), leaving, leavingShift, arriving,
                                                  arrivingShift),
                                  kSeamPixels)
                            << at << " ms into the slide";
                        advance(kSlideMilliseconds / 4);
                    }
                    settled();
                }

            show(page(true));
            EXPECT_LE(misplacedPixels(frame(), two, 0, two, 0), kSeamPixels)
                << "the page shown, delivered again, stays in place";
            m_screen = screen(kTurnWidth, kTurnHeight);
        }
}

// A page of thousands of strokes shows whole where the board was just entered and where it is
// turned to: every stroke in the page's cached ink, drawn there once however many frames the
// slide takes, and the same picture both ways.
TEST_F(PageTurnGL, APageOfManyStrokesShowsWholeOnEntryAndAfterATurn) {
    constexpr int kStrokes = 3000;
    const PageInk many{"#ff1040c0", kStrokes, 60, 200};
    ASSERT_TRUE(useSamples(4));
    const auto cache = [this] {
        return m_screen->getPageScene()->getPageView()->getMarkableView()->getInkCache();
    };
    show(pageWithInk(2, many));
    const QImage entered = settled();
    EXPECT_EQ(cache()->cachedCount(), static_cast<size_t>(kStrokes));
    EXPECT_EQ(cache()->fullDraws(), 1);

    show(pageWithInk(1, {"#ff000000", 0, 0, 0}));
    settled();
    show(pageWithInk(2, many));
    for (int at = 0; at < kSlideMilliseconds; at += kSlideMilliseconds / 6) {
        frame();
        advance(kSlideMilliseconds / 6);
    }
    const QImage turned = settled();
    EXPECT_EQ(cache()->cachedCount(), static_cast<size_t>(kStrokes));
    EXPECT_EQ(cache()->fullDraws(), 1);
    EXPECT_EQ(misplacedPixels(turned, entered, 0, entered, 0), 0);
}
