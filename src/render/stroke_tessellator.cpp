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
        const Vec2 q2 = position(samples[i - 1]);
        const Vec2 q3 = position(samples[i]);
        const float a = samples[i - 2].getPressure() * width.pen;
        const float b = samples[i - 1].getPressure() * width.pen;
        const Vec2 c1 = controlPoints(q0, q1, q2).after;
        const Vec2 c2 = controlPoints(q1, q2, q3).before;

        BandSample band[kStepsPerSegment];
        for (int k = 0; k < kStepsPerSegment; ++k) {
            const float t = static_cast<float>(k) / kStepsPerSegment;
            const float u = 1.0f - t;
            const Vec2 p = (u * u * u) * q1 + (3.0f * u * u * t) * c1 + (3.0f * u * t * t) * c2 +
                           (t * t * t) * q2;
            band[k] = {p.x, p.y, std::max(a + (b - a) * t * t * t, width.leastHalf)};
        }
        int first = 0;
        if (firstBatch) {
            m_a = m_b = band[0];
            first = 1;
            firstBatch = false;
        }
        for (int k = first; k < kStepsPerSegment; ++k) emitStep(band[k], strip);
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
        strip.push(last.x(), last.y());
        strip.push(last.x(), last.y());
        return;
    }
    const float halfWidth =
        std::max(std::max(first.getPressure(), last.getPressure()) * width.pen, width.leastHalf);
    appendRoundedSegment(position(first), position(last), halfWidth, strip);
}

int StrokeTessellator::maxFloats(int samples) {
    if (samples <= 2) return kShortStrokeFloats;
    // Two vertices for each band sample: the first segment gives three, every later one four;
    // then the tip's two.
    constexpr int kFloatsPerStep = 4;
    constexpr int kTipFloats = 4;
    const int steps = 3 + kStepsPerSegment * (samples - 3);
    return kFloatsPerStep * steps + kTipFloats;
}

}  // namespace VLRender
