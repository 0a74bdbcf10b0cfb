#include "render/gl/ink_cache.h"

#include "core/datamodel/markable_layer.h"
#include "core/datamodel/page.h"
#include "core/datamodel/stroke.h"
#include "core/json_data.h"
#include "render/camera.h"
#include "render/color.h"
#include "render/context.h"
#include "render/gl/gl_render_service.h"
#include "render/gl/gl_stroke_element.h"
#include "render/model_layer.h"
#include "render/render_parameters.h"
#include "render/view/markable_view.h"
#include "render/view/single_page_view.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"
#include "support/gl_render_fixture.h"
#include "support/ink_gaps.h"
#include "support/temp_dir.h"

#include <QImage>
#include <QOpenGLFramebufferObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace VLRender;
using VLCore::DataModel::Stroke;
using VLCore::DataModel::StylusPoint;

namespace {

// Channel levels a cached picture may differ by: the rounding of premultiplied colours.
constexpr int kTolerance = 3;

struct StrokeDrawing {
    const char* colour;
    float thickness;
    std::vector<StylusPoint> points;
};

std::shared_ptr<Stroke> makeStroke(const StrokeDrawing& drawing, uint32_t order,
                                   bool finished = true) {
    auto stroke = std::make_shared<Stroke>();
    stroke->setId(VLCore::newGuid());
    stroke->setOrder(order);
    stroke->getPenStyle().setStrokeColor(drawing.colour);
    stroke->getPenStyle().setStrokeThickness(drawing.thickness);
    for (const StylusPoint& point : drawing.points) stroke->addPoint(point, false);
    if (finished) stroke->finish();
    return stroke;
}

// A sample every 6 units from (x0, y0) to (x1, y1), the pressure swinging between 0.3 and 0.7.
std::vector<StylusPoint> line(float x0, float y0, float x1, float y1) {
    std::vector<StylusPoint> points;
    const int steps = static_cast<int>(std::hypot(x1 - x0, y1 - y0) / 6.0f);
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        points.emplace_back(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, 0.5f + 0.2f * std::sin(t * 9));
    }
    return points;
}

// The largest difference of a colour channel between two pictures of the same size.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

// Pixels of the picture that are not the colour of its corner (the page's background).
int inkedPixels(const QImage& image) {
    int inked = 0;
    const QRgb background = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) inked += image.pixel(x, y) != background;
    return inked;
}

// A page of the default board, drawn with a camera over its top-left corner into framebuffers
// of the test's choosing: its ink through the page's markable view and ink cache, and the same
// strokes drawn each by its own element over the same background, as before there was a cache.
class InkCacheGL : public VLTest::GLRenderFixture {
protected:
    void SetUp() override {
        GLRenderFixture::SetUp();
        ASSERT_TRUE(VLTest::initEngine(m_dir, R"({"default":{"DebugLevel":3,"OutPut":[]}})"));
        start(Context::kOpenGLES2);
    }

    // A new page holding the strokes, shown by its page view.
    std::shared_ptr<View::SinglePageView> pageView(
        const std::vector<std::shared_ptr<Stroke>>& strokes) {
        nlohmann::json text = VLTest::pageJson(VLTest::idText(1));
        text["bgColor"] = "#ffe0f0ff";
        m_page = std::make_shared<VLCore::DataModel::Page>();
        m_page->fromJson(VLCore::JsonData(text));
        m_background = View::SinglePageView::parseBackground(m_page->getBgColor(), {});
        for (const auto& stroke : strokes) m_page->getMarkableLayer()->addStroke(stroke);
        auto view = std::make_shared<View::SinglePageView>(m_context);
        view->bindPage(m_page);
        return view;
    }

    // The page's background with a view above it where every stroke draws by its own element,
    // in the given order.
    std::shared_ptr<View::BaseView> reference(const std::vector<std::shared_ptr<Stroke>>& strokes) {
        auto view = std::make_shared<View::BaseView>(m_context);
        view->setBounds(m_page->getBounds());
        view->setBackgroundColor(m_background);
        auto ink = std::make_shared<View::BaseView>(m_context);
        for (const auto& stroke : strokes) {
            const auto element = ink->getModelLayer()->createElement(4, m_context);
            element->bindModel(stroke);
            ink->getModelLayer()->addElement(element);
        }
        view->addSubview(ink);
        return view;
    }

    // Frames of the view into a framebuffer of that many samples, as a screen draws them;
    // answers the last one's pixels (the samples resolved). Null when the driver has no
    // framebuffer of that many samples.
    QImage frames(UIElement& view, int samples, int count = 3) {
        QOpenGLFramebufferObjectFormat format;
        format.setSamples(samples);
        QOpenGLFramebufferObject target(kWidth, kHeight, format);
        if (format.samples() != target.format().samples()) return QImage();
        target.bind();
        for (int i = 0; i < count; ++i) {
            service().setViewport(0, 0, kWidth, kHeight);
            service().clear(Color(40, 40, 40, 255));
            service().enableBlending();
            view.render(m_world);
            service().disableBlending();
        }
        QImage image = target.toImage();
        m_gl.makeCurrent();
        return image;
    }

    static const GL::InkCache& cacheOf(View::SinglePageView& view) {
        return *view.getMarkableView()->getInkCache();
    }

    struct Drawing {
        const char* how;
        QImage image;
    };
    // The stroke's frames three ways, into framebuffers of that many samples: arrived whole with
    // the page (the cache draws it), grown on the view as a received stroke grows (its first
    // sample, frames, then the rest with its end), and drawn by its own element (`ownSamples`).
    std::vector<Drawing> drawnThreeWays(const StrokeDrawing& drawing, int samples, int ownSamples) {
        const auto loaded = makeStroke(drawing, 0);
        const QImage cached = frames(*pageView({loaded}), samples);
        const auto received = pageView({});
        const auto live =
            makeStroke({drawing.colour, drawing.thickness, {drawing.points[0]}}, 1, false);
        received->getMarkableView()->addStroke(live);
        frames(*received, samples, 1);
        live->addPoints({drawing.points.begin() + 1, drawing.points.end()}, true);
        return {{"cached with the page", cached},
                {"grown on the view", frames(*received, samples)},
                {"by its own element", frames(*reference({loaded}), ownSamples)}};
    }

    VLTest::TempDir m_dir;
    std::shared_ptr<VLCore::DataModel::Page> m_page;
    Color m_background;
};

}  // namespace

// The cached picture is the picture of every stroke drawn by itself: opaque ink of several
// colours crossing, highlighters blending over the ink and the page below them, thin strokes
// whose edges are all antialiasing; without samples and with the frame's four.
TEST_F(InkCacheGL, CachedInkLooksLikeEveryStrokeDrawnByItself) {
    const struct {
        const char* name;
        std::vector<StrokeDrawing> strokes;
    } cases[] = {
        {"opaque crossing",
         {{"#ffff0000", 8, line(10, 50, 190, 50)},
          {"#ff0000ff", 12, line(20, 10, 180, 90)},
          {"#ff00a000", 5, line(100, 5, 105, 95)}}},
        {"highlighters over ink and page",
         {{"#ff000000", 6, line(10, 25, 190, 75)},
          {"#80ffff00", 24, line(10, 70, 190, 20)},
          {"#6000c0ff", 30, line(50, 5, 150, 95)}}},
        {"thin and slanted",
         {{"#ff202080", 1.2f, line(5, 5, 195, 40)},
          {"#c0a00000", 0.8f, line(5, 95, 160, 10)},
          {"#ff008040", 2, line(195, 95, 30, 5)}}},
    };
    for (const auto& c : cases) {
        for (const int samples : {0, 4}) {
            std::vector<std::shared_ptr<Stroke>> strokes;
            for (size_t i = 0; i < c.strokes.size(); ++i)
                strokes.push_back(makeStroke(c.strokes[i], static_cast<uint32_t>(i)));
            const auto page = pageView(strokes);
            const QImage cached = frames(*page, samples);
            if (cached.isNull()) {
                ADD_FAILURE() << "no framebuffer of " << samples << " samples";
                continue;
            }
            EXPECT_EQ(cacheOf(*page).cachedCount(), strokes.size()) << c.name;
            const QImage drawn = frames(*reference(strokes), samples);
            EXPECT_GT(inkedPixels(drawn), 300) << c.name;
            EXPECT_LE(largestDifference(cached, drawn), kTolerance)
                << c.name << ", " << samples << " samples";
        }
    }
}

namespace {

std::vector<GL::GLStrokeElement*> strokeElements(ModelLayer& layer) {
    std::vector<GL::GLStrokeElement*> elements;
    layer.visitElements([&](const ModelLayer::ElementList& list) {
        for (const auto& element : list)
            elements.push_back(static_cast<GL::GLStrokeElement*>(element.get()));
    });
    return elements;
}

std::vector<std::shared_ptr<Stroke>> spreadStrokes(int count) {
    std::vector<std::shared_ptr<Stroke>> strokes;
    for (int i = 0; i < count; ++i) {
        const float y = 10.0f + 20.0f * static_cast<float>(i);
        strokes.push_back(
            makeStroke({"#ff3050a0", 6, line(10, y, 110, y + 10)}, static_cast<uint32_t>(i)));
    }
    return strokes;
}

}  // namespace

// Drawn into the cache once, a finished stroke keeps neither vertices nor a GL buffer; a stroke
// that arrives finished later is laid on top of the others, which are not drawn again.
TEST_F(InkCacheGL, FinishedStrokesAreDrawnOnceAndLetTheirVerticesGo) {
    auto strokes = spreadStrokes(3);
    const auto page = pageView(strokes);
    frames(*page, 0, 4);
    EXPECT_EQ(cacheOf(*page).fullDraws(), 1);
    EXPECT_EQ(cacheOf(*page).cachedCount(), 3u);
    const auto markable = page->getMarkableView();
    for (const auto* element : strokeElements(*markable->getCommittedLayer()))
        EXPECT_EQ(element->getDrawingModel(), nullptr);

    strokes.push_back(makeStroke({"#ffc04000", 10, line(30, 10, 90, 90)}, 3));
    markable->addStroke(strokes.back());
    const QImage cached = frames(*page, 0);
    EXPECT_EQ(cacheOf(*page).fullDraws(), 1);
    EXPECT_EQ(cacheOf(*page).regionDraws(), 0);
    EXPECT_EQ(cacheOf(*page).cachedCount(), 4u);
    EXPECT_LE(largestDifference(cached, frames(*reference(strokes), 0)), kTolerance);
}

// An erased stroke has the region under it drawn again, and so has a finished stroke that comes
// in below cached ones (its layer is drawn before theirs); the rest of the texture stays.
TEST_F(InkCacheGL, ErasedOrInsertedStrokesHaveOnlyTheirRegionDrawnAgain) {
    auto strokes = spreadStrokes(4);
    const auto page = pageView({strokes[0], strokes[1]});
    const auto markable = page->getMarkableView();
    // Two strokes drawn live: they stay in the live layer, above the loaded ones.
    for (const int i : {2, 3}) {
        auto live = makeStroke({"#ff3050a0", 6, {}}, static_cast<uint32_t>(i), false);
        markable->addStroke(live);
        strokes[i]->lock();
        const std::vector<StylusPoint> points = strokes[i]->getPoints();
        strokes[i]->unlock();
        live->addPoints(points, true);
        strokes[i] = live;
    }
    frames(*page, 0);
    ASSERT_EQ(cacheOf(*page).cachedCount(), 4u);
    ASSERT_EQ(cacheOf(*page).fullDraws(), 1);

    markable->removeStroke(strokes[1]->getId());
    strokes.erase(strokes.begin() + 1);
    // A framebuffer of another number of samples draws it all again; the erase after it only
    // its region.
    QImage cached = frames(*page, 4);
    const int fullDraws = cacheOf(*page).fullDraws();
    markable->removeStroke(strokes[2]->getId());
    strokes.erase(strokes.begin() + 2);
    cached = frames(*page, 4);
    EXPECT_EQ(cacheOf(*page).fullDraws(), fullDraws);
    EXPECT_EQ(cacheOf(*page).regionDraws(), 1);
    EXPECT_LE(largestDifference(cached, frames(*reference(strokes), 4)), kTolerance);

    // Loaded below the live strokes, though it arrives last.
    const auto below = makeStroke({"#ff00a060", 14, line(20, 30, 60, 70)}, 9);
    markable->addStroke(below);
    strokes.insert(strokes.begin() + 1, below);
    cached = frames(*page, 4);
    EXPECT_EQ(cacheOf(*page).fullDraws(), fullDraws);
    EXPECT_EQ(cacheOf(*page).regionDraws(), 2);
    EXPECT_EQ(cacheOf(*page).cachedCount(), 3u);
    EXPECT_LE(largestDifference(cached, frames(*reference(strokes), 4)), kTolerance);
}

// A stroke still being drawn draws itself above the cache, and so does every stroke after it,
// finished or not: the ink keeps its order. Once it ends, it and those after it join the cache.
TEST_F(InkCacheGL, AStrokeBeingDrawnKeepsItsPlaceAndJoinsTheCacheWhenItEnds) {
    const auto first = makeStroke({"#ff000000", 10, line(10, 50, 190, 50)}, 0);
    const auto page = pageView({first});
    const auto markable = page->getMarkableView();
    const auto drawing = makeStroke({"#ffff0000", 16, line(120, 5, 120, 60)}, 1, false);
    const auto after = makeStroke({"#ff0000ff", 12, {}}, 2, false);
    markable->addStroke(drawing);
    markable->addStroke(after);
    after->addPoints(line(60, 40, 180, 70), true);
    const std::vector<std::shared_ptr<Stroke>> all = {first, drawing, after};

    QImage cached = frames(*page, 0);
    EXPECT_EQ(cacheOf(*page).cachedCount(), 1u);
    EXPECT_LE(largestDifference(cached, frames(*reference(all), 0)), kTolerance);

    drawing->addPoints(line(120, 60, 120, 95), true);
    cached = frames(*page, 0);
    EXPECT_EQ(cacheOf(*page).cachedCount(), 3u);
    EXPECT_EQ(cacheOf(*page).fullDraws(), 1);
    EXPECT_LE(largestDifference(cached, frames(*reference(all), 0)), kTolerance);
}

// A zoomed camera, or a page view moved by its page-turn slide, draws the whole cache again.
TEST_F(InkCacheGL, ANewCameraOrViewTransformDrawsItAllAgain) {
    const auto strokes = spreadStrokes(4);
    const auto page = pageView(strokes);
    frames(*page, 0);
    VLCore::Matrix4 zoom;
    zoom.scale(1.5f, 1.5f, 1.0f).translate(-20, -10);
    m_camera.setViewMatrix(zoom);
    QImage cached = frames(*page, 0);
    EXPECT_EQ(cacheOf(*page).fullDraws(), 2);
    EXPECT_LE(largestDifference(cached, frames(*reference(strokes), 0)), kTolerance);

    page->setTransform(VLCore::Matrix4().translate(37.5f, 0));
    const auto moved = reference(strokes);
    moved->setTransform(VLCore::Matrix4().translate(37.5f, 0));
    cached = frames(*page, 0);
    EXPECT_EQ(cacheOf(*page).fullDraws(), 3);
    EXPECT_LE(largestDifference(cached, frames(*moved, 0)), kTolerance);
}

// A page sliding over the place it comes to rest at (a page turning) lays the texture drawn there
// over the frame shifted, and at rest shows it as it is; a slide that brings in what the frame at
// rest did not hold (the page beyond its right edge) draws everything again.
TEST_F(InkCacheGL, APageSlidingToItsRestShiftsItsCacheAndDrawsItOnce) {
    const auto strokes = spreadStrokes(4);
    const auto page = pageView(strokes);
    frames(*page, 0);
    const auto slidTo = [&](float x, int fullDraws) {
        page->setAnimationMatrix(VLCore::Matrix4().translate(x, 0));
        const auto moved = reference(strokes);
        moved->setTransform(VLCore::Matrix4().translate(x, 0));
        EXPECT_LE(largestDifference(frames(*page, 0), frames(*moved, 0)), kTolerance) << x;
        EXPECT_EQ(cacheOf(*page).fullDraws(), fullDraws) << x;
    };
    for (const float x : {150.0f, 61.0f, 7.0f}) slidTo(x, 1);
    page->setAnimationMatrix(VLCore::Matrix4());
    EXPECT_LE(largestDifference(frames(*page, 0), frames(*reference(strokes), 0)), kTolerance);
    EXPECT_EQ(cacheOf(*page).fullDraws(), 1);
    slidTo(-40.0f, 2);
}

// The texture and framebuffers of a view dropped on a thread without GL are deleted by the GL
// thread's next pass over its missions.
TEST_F(InkCacheGL, ItsGLObjectsAreDeletedOnTheGLThread) {
    auto page = pageView(spreadStrokes(2));
    frames(*page, 0);
    const GLuint texture = cacheOf(*page).texture();
    QOpenGLFunctions* gl = m_gl.context().functions();
    ASSERT_TRUE(gl->glIsTexture(texture));
    std::thread([view = std::move(page)]() mutable { view.reset(); }).join();
    EXPECT_TRUE(gl->glIsTexture(texture));
    service().runPendingMissions();
    EXPECT_FALSE(gl->glIsTexture(texture));
}

// Received strokes grow, end and are erased on the executor's thread while the render thread
// draws frames; the last frame shows what is left, in order, as the strokes drawn by themselves.
TEST_F(InkCacheGL, ConcurrencyStrokesArriveAndGoWhileFramesDraw) {
    const auto page = pageView({});
    const auto markable = page->getMarkableView();
    std::vector<std::shared_ptr<Stroke>> kept;
    std::atomic<bool> done{false};
    std::thread executor([&] {
        std::vector<std::shared_ptr<Stroke>> received;
        for (int i = 0; i < 60; ++i) {
            const float y = 5.0f + 1.5f * static_cast<float>(i);
            auto stroke = makeStroke({i % 2 ? "#c0ff8000" : "#ff2040a0", 5, {}},
                                     static_cast<uint32_t>(i), false);
            markable->addStroke(stroke);
            const auto points = line(5, y, 195, 100 - y);
            for (size_t p = 0; p < points.size(); ++p)
                stroke->addPoint(points[p], p + 1 == points.size());
            received.push_back(stroke);
            if (i % 5 == 4) {
                markable->removeStroke(received[received.size() - 3]->getId());
                received.erase(received.end() - 3);
            }
        }
        kept = received;
        done = true;
    });
    while (!done) frames(*page, 0, 1);
    executor.join();
    const QImage cached = frames(*page, 0);
    EXPECT_EQ(cacheOf(*page).cachedCount(), kept.size());
    EXPECT_LE(largestDifference(cached, frames(*reference(kept), 0)), kTolerance);
}

// The page's background is drawn below the ink as part of the cache, also on a page without
// ink; a new background colour draws the cache again, ink and all.
TEST_F(InkCacheGL, ThePageBackgroundIsCachedBelowTheInk) {
    const auto empty = pageView({});
    EXPECT_LE(largestDifference(frames(*empty, 4), frames(*reference({}), 4)), kTolerance);
    EXPECT_EQ(cacheOf(*empty).fullDraws(), 1);

    const auto strokes = spreadStrokes(3);
    const auto page = pageView(strokes);
    frames(*page, 0);
    m_background = Color(30, 90, 40, 255);
    page->setBackgroundColor(m_background);
    const QImage cached = frames(*page, 0);
    EXPECT_EQ(cacheOf(*page).fullDraws(), 2);
    EXPECT_LE(largestDifference(cached, frames(*reference(strokes), 0)), kTolerance);
}

namespace {

// Whether the pixel is darker than the page by more than the antialiased edge could make it.
bool inkedAt(const QImage& image, float x, float y) {
    const QRgb page = image.pixel(0, 0);
    return qGray(page) - qGray(image.pixel(static_cast<int>(x), static_cast<int>(y))) > 100;
}

}  // namespace

// A click leaves a round dot as wide as the pen, a stroke of two samples a segment with round
// ends: whether it arrived whole with the page (the cache draws it), was drawn here or came from
// another board (it grows on the view while the frames draw), or is drawn by its own element.
TEST_F(InkCacheGL, OneOrTwoSamplesDrawARoundDotOrASegmentWithRoundEnds) {
    constexpr float kThickness = 40;
    constexpr float kRadius = kThickness / 2;  // pressure 0.5, as mouse input has
    const struct {
        const char* what;
        StylusPoint from, to;
    } cases[] = {
        {"a click", {50, 50, 0.5f}, {50, 50, 0.5f}},
        {"one move", {70, 50, 0.5f}, {130, 50, 0.5f}},
    };
    for (const auto& c : cases) {
        const std::vector<StylusPoint> points = c.from.distanceTo(c.to) > 0
                                                    ? std::vector<StylusPoint>{c.from, c.to}
                                                    : std::vector<StylusPoint>{c.from};
        const float dx = c.to.x() - c.from.x();
        for (const auto& d : drawnThreeWays({"#ff000000", kThickness, points}, 0, 4)) {
            ASSERT_FALSE(d.image.isNull());
            const std::string what = std::string(c.what) + ", " + d.how;
            // Inked on the samples, between them and a little short of the radius round the
            // ends; not in the corners of the square about an end, which a round end leaves out.
            for (const StylusPoint& end : {c.from, c.to}) {
                const float out = end.x() == c.from.x() ? -1.0f : 1.0f;
                const float inner = 0.8f * kRadius;
                const float diagonal = 0.55f * kRadius;
                const float corner = 0.9f * kRadius;
                EXPECT_TRUE(inkedAt(d.image, end.x(), end.y())) << what;
                EXPECT_TRUE(inkedAt(d.image, end.x() + out * inner, end.y())) << what;
                EXPECT_TRUE(inkedAt(d.image, end.x(), end.y() + inner)) << what;
                EXPECT_TRUE(inkedAt(d.image, end.x(), end.y() - inner)) << what;
                for (const float side : {-1.0f, 1.0f}) {
                    EXPECT_TRUE(
                        inkedAt(d.image, end.x() + out * diagonal, end.y() + side * diagonal))
                        << what;
                    EXPECT_FALSE(inkedAt(d.image, end.x() + out * corner, end.y() + side * corner))
                        << what;
                }
            }
            EXPECT_TRUE(inkedAt(d.image, c.from.x() + dx / 2, c.from.y() + 0.8f * kRadius)) << what;
            EXPECT_FALSE(inkedAt(d.image, c.from.x() + dx / 2, c.from.y() + 1.2f * kRadius))
                << what;
        }
    }
}

// The thinnest pen's band stays whole where the board is drawn small: a diagonal whose band would
// be a tenth to a quarter of a pixel wide, cached with the page, grown on the view, or drawn by
// its own element, without samples and with the frame's four.
TEST_F(InkCacheGL, AThinBandStaysWholeWhereTheBoardIsDrawnSmall) {
    constexpr float kScale = 1.0f / 3;
    VLCore::Matrix4 small;
    small.scale(kScale, kScale, 1.0f);
    m_camera.setViewMatrix(small);
    const std::vector<StylusPoint> points = line(30, 30, 570, 270);
    const std::vector<QPointF> path = {{30 * kScale, 30 * kScale}, {570 * kScale, 270 * kScale}};
    for (const int samples : {0, 4}) {
        for (const auto& d : drawnThreeWays({"#ff000000", 1, points}, samples, samples)) {
            if (d.image.isNull()) {
                ADD_FAILURE() << d.how << ": no framebuffer of " << samples << " samples";
                continue;
            }
            EXPECT_EQ(VLTest::inkGapsAlong(d.image, path), 0)
                << d.how << ", " << samples << " samples";
        }
    }
}
