#include "render/stroke_tessellator.h"
#include "core/datamodel/stroke.h"
#include "core/point.h"
#include "render/context.h"
#include "render/gl/gl_stroke_element.h"
#include "render/gl/model/colored_triangle_model.h"
#include "render/gl/model/vertex_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using VLCore::DataModel::Stroke;
using VLRender::StrokeTessellator;
using VLRender::GL::GLStrokeElement;

namespace {

constexpr float kPenWidth = 4.0f;

struct Sample {
    float x, y, pressure;
};

std::shared_ptr<Stroke> makeStroke(const std::vector<Sample>& samples, bool finished,
                                   const std::string& color = "#ff000000") {
    auto stroke = std::make_shared<Stroke>();
    VLCore::DataModel::PenStyle style;
    style.setStrokeThickness(kPenWidth);
    style.setStrokeColor(color);
    stroke->setPenStyle(style);
    for (size_t i = 0; i < samples.size(); ++i)
        stroke->addPoint(VLCore::Point(samples[i].x, samples[i].y, samples[i].pressure),
                         finished && i + 1 == samples.size());
    return stroke;
}

// One pass per frame: the element's draw tessellates what arrived (no camera: nothing drawn).
void frame(GLStrokeElement& element) {
    element.draw(VLRender::Transform());
}

// Bound and drawn once: a stroke finished when bound has its band made where it is drawn.
std::shared_ptr<GLStrokeElement> bindElement(const std::shared_ptr<Stroke>& stroke) {
    auto element = std::make_shared<GLStrokeElement>(std::make_shared<VLRender::Context>());
    EXPECT_TRUE(element->bindModel(stroke));
    frame(*element);
    return element;
}

std::vector<float> tessellated_vertices(const GLStrokeElement& element) {
    const auto& positions = element.getDrawingModel()->getPositions();
    return std::vector<float>(positions.data(), positions.data() + positions.size());
}

std::vector<Sample> straightLine(int count, float pressure = 0.5f) {
    std::vector<Sample> samples;
    for (int i = 0; i < count; ++i) samples.push_back({10.0f * i, 0.0f, pressure});
    return samples;
}

}  // namespace

// Both segments are curved and sampled at t = 0, 1/4, 1/2 and 3/4; the half-width is 0.5 x pen
// width, and over the last segment it falls to nothing at the tip as a cube of t.
TEST(StrokeTessellation, FinishedThreeSampleStrokeIsCurvedToItsEndAndNarrowsToATip) {
    auto element = bindElement(makeStroke(straightLine(3), true));
    // Band samples along the line (x, half-width), two vertices each; the tip last.
    const struct {
        float x, w;
    } band[] = {{0, 2},  {2.96875f, 2},         {5, 2},      {7.03125f, 2},
                {10, 2}, {12.96875f, 1.96875f}, {15, 1.75f}, {17.03125f, 1.15625f},
                {20, 0}};
    std::vector<float> expected;
    for (const auto& b : band) expected.insert(expected.end(), {b.x, b.w, b.x, -b.w});
    const auto actual = tessellated_vertices(*element);
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << i;
    EXPECT_TRUE(element->isFinished());
    EXPECT_EQ(element->getNextSampleIndex(), 3);
}

TEST(StrokeTessellation, StraightStrokesGetEightVerticesPerFurtherSample) {
    // One or two samples have no band: finished, they are drawn whole, an outline of two half
    // circles.
    constexpr int kShortStrokeVertices = 2 * (StrokeTessellator::kSidesPerEnd + 1);
    for (int count : {1, 2, 3, 4, 10}) {
        for (bool finished : {false, true}) {
            auto element = bindElement(makeStroke(straightLine(count), finished));
            // A growing band lags a band sample and the last segment behind; the close adds
            // them (five band samples) and the tip.
            int expected = count >= 3 ? 6 + 8 * (count - 3) : 0;
            if (finished) expected += count >= 3 ? 10 + 2 : kShortStrokeVertices;
            EXPECT_EQ(element->getDrawingModel()->getVertexCount(), expected)
                << count << " samples, finished " << finished;
        }
    }
}

// A finished stroke of one sample is a dot, of two a segment with round ends: its outline lies
// the band's half-width (pressure x pen width, the larger of the two) from the samples' segment,
// and reaches that far past each end along it, as a circle about the end does.
TEST(StrokeTessellation, OneOrTwoSamplesAreADotOrASegmentWithRoundEnds) {
    const struct {
        const char* what;
        std::vector<Sample> samples;
    } cases[] = {
        {"a click", {{30, 40, 0.5f}}},
        {"a quick stroke", {{1, 2, 0.5f}, {31, 42, 0.5f}}},
        {"a short slanted one, pressed harder at its end", {{5, 5, 0.5f}, {7, 3, 0.75f}}},
    };
    for (const auto& c : cases) {
        const Sample& a = c.samples.front();
        const Sample& b = c.samples.back();
        const float radius = std::max(a.pressure, b.pressure) * kPenWidth;
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        const auto vertices = tessellated_vertices(*bindElement(makeStroke(c.samples, true)));
        ASSERT_EQ(vertices.size(), 4u * (StrokeTessellator::kSidesPerEnd + 1)) << c.what;
        float before = 0.0f, beyond = 0.0f;
        for (size_t i = 0; i < vertices.size(); i += 2) {
            const float x = vertices[i] - a.x, y = vertices[i + 1] - a.y;
            // Along the segment from a, and across it.
            const float ux = length > 0 ? (b.x - a.x) / length : 1.0f;
            const float uy = length > 0 ? (b.y - a.y) / length : 0.0f;
            const float along = x * ux + y * uy;
            const float nearest = std::clamp(along, 0.0f, length);
            EXPECT_NEAR(std::hypot(x - nearest * ux, y - nearest * uy), radius, 1e-4f)
                << c.what << ", vertex " << i / 2;
            before = std::min(before, along);
            beyond = std::max(beyond, along - length);
        }
        EXPECT_NEAR(before, -radius, 1e-4f) << c.what;
        EXPECT_NEAR(beyond, radius, 1e-4f) << c.what;
    }
}

TEST(StrokeTessellation, HalfWidthIsPressureTimesPenWidth) {
    for (float pressure : {0.5f, 1.0f}) {
        auto element = bindElement(makeStroke(straightLine(5, pressure), false));
        for (int i = 1; i < static_cast<int>(tessellated_vertices(*element).size()); i += 2)
            EXPECT_NEAR(std::fabs(tessellated_vertices(*element)[i]), pressure * kPenWidth, 1e-5f);
    }
}

TEST(StrokeTessellation, RepeatedSamplesLeaveNoNonFiniteVertex) {
    auto element = bindElement(makeStroke({{0, 0, 0.5f},
                                           {0, 0, 0.5f},
                                           {0, 0, 0.5f},
                                           {10, 0, 0.5f},
                                           {10, 0, 0.5f},
                                           {10, 0, 0.5f},
                                           {20, 5, 0.5f},
                                           {20, 5, 0.5f}},
                                          true));
    const auto actual = tessellated_vertices(*element);
    EXPECT_GT(actual.size(), 2u);
    for (float value : actual) EXPECT_TRUE(std::isfinite(value));
}

TEST(StrokeTessellation, IncrementalPassesOnlyAppendAndMatchOneShot) {
    std::vector<Sample> samples;
    for (int i = 0; i < 40; ++i)
        samples.push_back({5.0f * i, 20.0f * std::sin(0.3f * i), 0.3f + 0.02f * i});
    auto growing = std::make_shared<Stroke>();
    growing->setPenStyle(makeStroke({}, false)->getPenStyle());
    auto element = bindElement(growing);
    std::vector<float> previous;
    for (size_t i = 0; i < samples.size(); ++i) {
        growing->addPoint(VLCore::Point(samples[i].x, samples[i].y, samples[i].pressure),
                          i + 1 == samples.size());
        frame(*element);
        const auto current = tessellated_vertices(*element);
        ASSERT_GE(current.size(), previous.size());
        EXPECT_TRUE(std::equal(previous.begin(), previous.end(), current.begin())) << i;
        previous = current;
    }
    EXPECT_TRUE(element->isFinished());
    EXPECT_EQ(previous, tessellated_vertices(*bindElement(makeStroke(samples, true))));
    frame(*element);
    EXPECT_EQ(tessellated_vertices(*element), previous);  // a finished band no longer changes
}

namespace {

// The strip of samples tessellated and closed with that width, without an element.
std::vector<float> strip(const std::vector<Sample>& samples, StrokeTessellator::Width width) {
    std::vector<VLCore::DataModel::StylusPoint> points;
    for (const Sample& s : samples) points.emplace_back(s.x, s.y, s.pressure);
    const int count = static_cast<int>(points.size());
    VLRender::GL::Model::VertexBuffer buffer;
    buffer.reserve(StrokeTessellator::maxFloats(count));
    StrokeTessellator tessellator;
    tessellator.tessellate(points.data(), count, 0, width, buffer);
    tessellator.close(points.data(), count, width, buffer);
    return std::vector<float>(buffer.data(), buffer.data() + buffer.size());
}

}  // namespace

// A segment takes as many steps as keep each within the longest step, never more than
// kStepsPerSegment; without a longest step, every segment takes them all.
TEST(StrokeTessellation, SegmentsTakeStepsByTheirLength) {
    constexpr int kSamples = 10;
    const struct {
        float longestStep;
        int steps;
    } cases[] = {{0.0f, 4}, {20.0f, 1}, {10.0f, 1}, {5.0f, 2}, {4.0f, 3}, {3.0f, 4}, {0.5f, 4}};
    for (const auto& c : cases) {
        // Samples 10 apart on a line, so every segment's control polygon is 10 long.
        const auto vertices = strip(straightLine(kSamples), {kPenWidth, 0.0f, c.longestStep});
        // Every segment's band samples, two vertices each, and the tip's two.
        const size_t expected = 2 * 2 * c.steps * (kSamples - 1) + 4;
        EXPECT_EQ(vertices.size(), expected) << "longest step " << c.longestStep;
        EXPECT_LE(vertices.size(), static_cast<size_t>(StrokeTessellator::maxFloats(kSamples)));
    }
}

namespace {

// Whether (x, y) lies in one of the strip's triangles, edges included.
bool stripCovers(const std::vector<float>& v, float x, float y) {
    const auto side = [](float ax, float ay, float bx, float by, float px, float py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    constexpr float kEdge = 1e-3f;
    for (size_t i = 0; i + 5 < v.size(); i += 2) {
        const float d1 = side(v[i], v[i + 1], v[i + 2], v[i + 3], x, y);
        const float d2 = side(v[i + 2], v[i + 3], v[i + 4], v[i + 5], x, y);
        const float d3 = side(v[i + 4], v[i + 5], v[i], v[i + 1], x, y);
        const bool hasNegative = d1 < -kEdge || d2 < -kEdge || d3 < -kEdge;
        const bool hasPositive = d1 > kEdge || d2 > kEdge || d3 > kEdge;
        if (!(hasNegative && hasPositive)) return true;
    }
    return false;
}

}  // namespace

// Samples tens of units apart, as a quick mouse leaves them: the finished band covers every
// sample, the corners included, and ends at the last one, whether the band was made whole or
// grew sample by sample.
TEST(StrokeTessellation, ASparseStrokesBandReachesEverySample) {
    const struct {
        const char* what;
        std::vector<Sample> samples;
    } cases[] = {
        {"an L of three samples", {{0, 0, 0.5f}, {0, 80, 0.5f}, {80, 80, 0.5f}}},
        {"a zigzag of five",
         {{0, 0, 0.5f}, {40, 60, 0.5f}, {80, 0, 0.5f}, {120, 60, 0.5f}, {160, 0, 0.5f}}},
        {"a quick arc of four",
         {{-80, 0, 0.5f}, {-40, -69.28f, 0.5f}, {40, -69.28f, 0.5f}, {80, 0, 0.5f}}},
    };
    for (const auto& c : cases) {
        auto growing = makeStroke({}, false);
        auto element = bindElement(growing);
        for (size_t i = 0; i < c.samples.size(); ++i) {
            const Sample& s = c.samples[i];
            growing->addPoint(VLCore::Point(s.x, s.y, s.pressure), i + 1 == c.samples.size());
            frame(*element);
        }
        const std::vector<std::pair<const char*, std::vector<float>>> bands = {
            {"made whole", strip(c.samples, {kPenWidth, 0.0f, 0.0f})},
            {"grown", tessellated_vertices(*element)},
        };
        for (const auto& [how, band] : bands) {
            ASSERT_GE(band.size(), 4u) << c.what << ", " << how;
            for (size_t i = 0; i + 1 < c.samples.size(); ++i)
                EXPECT_TRUE(stripCovers(band, c.samples[i].x, c.samples[i].y))
                    << c.what << ", " << how << ": sample " << i;
            const Sample& last = c.samples.back();
            for (size_t i = band.size() - 4; i < band.size(); i += 2) {
                EXPECT_NEAR(band[i], last.x, 1e-4f) << c.what << ", " << how << ": the tip";
                EXPECT_NEAR(band[i + 1], last.y, 1e-4f) << c.what << ", " << how << ": the tip";
            }
        }
        EXPECT_EQ(bands[0].second, bands[1].second) << c.what;
    }
}

// The bounds a finished stroke is given before its band is made hold every vertex of that band,
// wherever a curve swings out past its samples.
TEST(StrokeTessellation, BoundsHoldEveryVertexOfTheBand) {
    std::vector<Sample> wave, zigzag;
    for (int i = 0; i < 40; ++i) wave.push_back({1.5f * i, 12.0f * std::sin(0.4f * i), 0.3f});
    // Long strokes and short hooks at sharp angles, whose control points lean past the samples.
    for (int i = 0; i < 12; ++i)
        zigzag.push_back({i % 2 ? 40.0f * i : 40.0f * i - 39.0f, i % 3 ? 0.0f : 30.0f, 0.9f});
    const struct {
        const char* what;
        std::vector<Sample> samples;
        StrokeTessellator::Width width;
    } cases[] = {
        {"a wave", wave, {kPenWidth, 0.0f, 0.0f}},
        {"a wave drawn small", wave, {kPenWidth, 2.5f, 10.0f}},
        {"a zigzag", zigzag, {kPenWidth, 0.0f, 0.0f}},
        {"a click", {{30, 40, 0.5f}}, {kPenWidth, 0.0f, 0.0f}},
        {"a quick stroke", {{1, 2, 0.2f}, {31, 42, 0.8f}}, {kPenWidth, 0.0f, 0.0f}},
        {"a hairline's hook at the end of a long line",
         {{0, 0, 1}, {100, 0, 1}, {101, 5, 1}, {102, 5, 1}},
         {0.1f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        std::vector<VLCore::DataModel::StylusPoint> points;
        for (const Sample& s : c.samples) points.emplace_back(s.x, s.y, s.pressure);
        const VLCore::Rect bounds =
            StrokeTessellator::bounds(points.data(), static_cast<int>(points.size()), c.width);
        const auto vertices = strip(c.samples, c.width);
        ASSERT_FALSE(vertices.empty()) << c.what;
        for (size_t i = 0; i < vertices.size(); i += 2) {
            EXPECT_GE(vertices[i], bounds.left() - 1e-3f) << c.what << ", vertex " << i / 2;
            EXPECT_LE(vertices[i], bounds.right() + 1e-3f) << c.what << ", vertex " << i / 2;
            EXPECT_GE(vertices[i + 1], bounds.top() - 1e-3f) << c.what << ", vertex " << i / 2;
            EXPECT_LE(vertices[i + 1], bounds.bottom() + 1e-3f) << c.what << ", vertex " << i / 2;
        }
    }
    EXPECT_LE(StrokeTessellator::bounds(nullptr, 0, {kPenWidth, 0.0f, 0.0f}).width(), 0.0f);
}

TEST(StrokeElement, ColourComesFromThePenStyleOrStaysBlack) {
    auto red = bindElement(makeStroke(straightLine(3), true, "#ffff0000"));
    EXPECT_EQ(red->getColor().r(), 1.0f);
    EXPECT_EQ(red->getDrawingModel()->getColor().r(), 1.0f);
    auto black = bindElement(makeStroke(straightLine(3), true, "red"));
    EXPECT_EQ(black->getColor().r(), 0.0f);
    EXPECT_EQ(black->getColor().a(), 1.0f);
    EXPECT_EQ(black->getPenWidth(), kPenWidth);
    EXPECT_EQ(black->getType(), 4);
}

TEST(StrokeElement, AStrokeOutlivingItsElementCallsNothing) {
    auto stroke = makeStroke(straightLine(3), false);
    auto element = bindElement(stroke);
    EXPECT_EQ(element->getStrokeId(), stroke->getId());
    element.reset();
    stroke->addPoint(VLCore::Point(100, 100, 0.5f), true);
    EXPECT_EQ(stroke->getPointCount(), 4);
}
