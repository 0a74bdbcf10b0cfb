#include "render/stroke_tessellator.h"

#include "render/gl/model/vertex_buffer.h"

#include <algorithm>
#include <cmath>

namespace VLRender {

namespace {

struct Vec2 {
    float x;
    float y;
};

Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
Vec2 operator*(float k, Vec2 a) {
    return {k * a.x, k * a.y};
}

float length(Vec2 a) {
    return std::sqrt(a.x * a.x + a.y * a.y);
}

Vec2 position(const VLCore::DataModel::StylusPoint& p) {
    return {p.x(), p.y()};
}

// Control points around the middle point p of (before, p, after).
struct ControlPoints {
    Vec2 before;
    Vec2 after;
};

ControlPoints controlPoints(Vec2 before, Vec2 p, Vec2 after) {
    const Vec2 mp = 0.5f * (before + p);
    const Vec2 mn = 0.5f * (p + after);
    float k = length(after - p) / (length(p - before) + length(after - p));
    if (std::isnan(k)) k = 0.0f;
    const Vec2 bk = mn + k * (mp - mn);
    const Vec2 d = StrokeTessellator::kSmoothing * (p - bk);
    return {mp + d, mn + d};
}

// The steps the segment from q1 to q2 with control points c1, c2 takes: enough that none is
// longer than `longestStep` along the control polygon, which the curve never outruns.
int stepsFor(Vec2 q1, Vec2 c1, Vec2 c2, Vec2 q2, float longestStep) {
    if (!(longestStep > 0.0f)) return StrokeTessellator::kStepsPerSegment;
    const float span = length(c1 - q1) + length(c2 - c1) + length(q2 - c2);
    const float steps = std::ceil(span / longestStep);
    // NaN and infinities take every step.
    if (!(steps < StrokeTessellator::kStepsPerSegment)) return StrokeTessellator::kStepsPerSegment;
    return std::max(1, static_cast<int>(steps));
}

// The band samples of the segment from q1 to q2, between q0 and q3, whose half-width goes from
// a to b; answers how many of `band` it filled.
int sampleSegment(Vec2 q0, Vec2 q1, Vec2 q2, Vec2 q3, float a, float b,
                  StrokeTessellator::Width width, StrokeTessellator::BandSample* band) {
    const Vec2 c1 = controlPoints(q0, q1, q2).after;
    const Vec2 c2 = controlPoints(q1, q2, q3).before;
    const int steps = stepsFor(q1, c1, c2, q2, width.longestStep);
    for (int k = 0; k < steps; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(steps);
        const float u = 1.0f - t;
        const Vec2 p =
            (u * u * u) * q1 + (3.0f * u * u * t) * c1 + (3.0f * u * t * t) * c2 + (t * t * t) * q2;
        band[k] = {p.x, p.y, std::max(a + (b - a) * t * t * t, width.leastHalf)};
    }
    return steps;
}

// Floats of a short stroke's shape: a half circle of kSidesPerEnd sides at each end.
constexpr int kShortStrokeFloats = 2 * 2 * (StrokeTessellator::kSidesPerEnd + 1);

// Two half circles of radius r facing away from each other at a and b, joined by straight sides:
// a dot where a and b coincide. As a strip, its outline's vertices zigzag from one side to the
// other, which fills a convex shape with triangles that never overlap.
void appendRoundedSegment(Vec2 a, Vec2 b, float r, GL::Model::VertexBuffer& strip) {
    constexpr float kPi = 3.14159265358979f;
    constexpr int kSides = StrokeTessellator::kSidesPerEnd;
    constexpr int kOutline = 2 * (kSides + 1);
    const float len = length(b - a);
    const Vec2 along = len > 1e-6f ? (1.0f / len) * (b - a) : Vec2{1.0f, 0.0f};
    const Vec2 across{-along.y, along.x};
    // The outline in order: round b from one side to the other, then round a back.
    const auto outline = [&](int i) {
        const bool atB = i <= kSides;
        const float turn = kPi * static_cast<float>(atB ? i : i - kSides - 1) / kSides;
        const Vec2 centre = atB ? b : a;
        const float out = atB ? r : -r;
        return centre + (out * std::sin(turn)) * along + (out * std::cos(turn)) * across;
    };
    int low = 0;
    int high = kOutline - 1;
    for (int k = 0; k < kOutline; ++k) {
        const Vec2 p = outline(k % 2 == 0 ? low++ : high--);
        strip.push(p.x, p.y);
    }
}

}  // namespace

int StrokeTessellator::tessellate(const VLCore::DataModel::StylusPoint* samples, int count,
                                  int nextIndex, Width width, GL::Model::VertexBuffer& strip) {
    if (count <= 2 || nextIndex >= count) return nextIndex;
    bool firstBatch = nextIndex <= 0;
    int i = firstBatch ? 2 : nextIndex;
    Vec2 q0 = position(samples[firstBatch ? 0 : i - 3]);
    for (; i < count; ++i) {
        const Vec2 q1 = position(samples[i - 2]);
        BandSample band[kStepsPerSegment];
        const int steps = sampleSegment(q0, q1, position(samples[i - 1]), position(samples[i]),
                                        samples[i - 2].getPressure() * width.pen,
                                        samples[i - 1].getPressure() * width.pen, width, band);
        int first = 0;
        if (firstBatch) {
            m_a = m_b = band[0];
            first = 1;
            firstBatch = false;
        }
        for (int k = first; k < steps; ++k) emitStep(band[k], strip);
        q0 = q1;
    }
    return count;
}

void StrokeTessellator::emitStep(const BandSample& next, GL::Model::VertexBuffer& strip) {
    const double dx = next.x - m_a.x;
    const double dy = next.y - m_a.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    const float nx = static_cast<float>(-dy / len);
    const float ny = static_cast<float>(dx / len);
    // A sample whose neighbours coincide has no direction; leaving it out keeps the strip finite.
    if (std::fabs(len) > 1e-6 && !std::isnan(nx) && !std::isnan(ny)) {
        strip.push(m_b.x + m_b.w * nx, m_b.y + m_b.w * ny);
        strip.push(m_b.x - m_b.w * nx, m_b.y - m_b.w * ny);
    }
    m_a = m_b;
    m_b = next;
}

void StrokeTessellator::close(const VLCore::DataModel::StylusPoint* samples, int count, Width width,
                              GL::Model::VertexBuffer& strip) {
    if (count <= 0) return;
    const VLCore::DataModel::StylusPoint& first = samples[0];
    const VLCore::DataModel::StylusPoint& last = samples[count - 1];
    if (count >= 3) {
        // No sample follows the last one: the last segment is curved as if the pen rested there,
        // and its width falls to nothing at the end the way it goes from one sample's width to
        // the next. The band so reaches every sample, however far apart a quick hand left them.
        const Vec2 end = position(last);
        BandSample band[kStepsPerSegment];
        const int steps =
            sampleSegment(position(samples[count - 3]), position(samples[count - 2]), end, end,
                          samples[count - 2].getPressure() * width.pen, 0.0f, width, band);
        for (int k = 0; k < steps; ++k) emitStep(band[k], strip);
        emitStep({end.x, end.y, 0.0f}, strip);
        strip.push(end.x, end.y);
        strip.push(end.x, end.y);
        return;
    }
    const float halfWidth =
        std::max(std::max(first.getPressure(), last.getPressure()) * width.pen, width.leastHalf);
    appendRoundedSegment(position(first), position(last), halfWidth, strip);
}

VLCore::Rect StrokeTessellator::bounds(const VLCore::DataModel::StylusPoint* samples, int count,
                                       Width width) {
    if (count <= 0) return VLCore::Rect();
    float left = samples[0].x(), right = left, top = samples[0].y(), bottom = top;
    float halfWidth = width.leastHalf;
    float longestSegment = 0.0f;
    for (int i = 0; i < count; ++i) {
        const VLCore::DataModel::StylusPoint& p = samples[i];
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
        halfWidth = std::max(halfWidth, p.getPressure() * width.pen);
        if (i > 0)
            longestSegment =
                std::max(longestSegment, length(position(p) - position(samples[i - 1])));
    }
    // A control point lies kSmoothing times half an adjacent segment from a point between the
    // samples, and the curve within the control points.
    const float margin = halfWidth + kSmoothing * 0.5f * longestSegment;
    return VLCore::Rect(left - margin, top - margin, right - left + 2 * margin,
                        bottom - top + 2 * margin);
}

int StrokeTessellator::maxFloats(int samples) {
    if (samples <= 2) return kShortStrokeFloats;
    // Two vertices for each band sample: kStepsPerSegment for each segment, the last one's
    // included; then the tip's two.
    constexpr int kFloatsPerStep = 4;
    constexpr int kTipFloats = 4;
    const int steps = kStepsPerSegment * (samples - 1);
    return kFloatsPerStep * steps + kTipFloats;
}

}  // namespace VLRender
