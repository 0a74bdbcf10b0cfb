#pragma once

#include "core/datamodel/stylus_point.h"
#include "core/rect.h"

namespace VLRender {

namespace GL::Model {
class VertexBuffer;
}

// Turns ink samples into a triangle strip of varying width, a few samples at a time: each pass
// consumes only the samples that arrived since the previous one and appends their vertices, so
// the band already emitted is never recomputed.
class StrokeTessellator {
public:
    // How far each Bezier control point leans from the chord towards its sample.
    static constexpr float kSmoothing = 0.6f;
    // Band samples taken per segment at most (t = 0, 1/4, 1/2, 3/4; t = 1 is the next segment's
    // t = 0); a segment shorter than that many steps takes fewer.
    static constexpr int kStepsPerSegment = 4;
    // Sides of each half circle that rounds a short stroke's ends: a dot is a polygon of twice as
    // many, which stays round to the eye at the widths pens draw.
    static constexpr int kSidesPerEnd = 16;

    struct BandSample {
        float x = 0.0f;
        float y = 0.0f;
        float w = 0.0f;  // half-width
    };

    // How the band is drawn: its half-width at full pressure (the pen's width, which a mouse's
    // half pressure draws), the least half-width any of it gets (0: none), which keeps a thin
    // pen's band whole where the board is drawn small, and the longest step along a segment (0:
    // every segment takes kStepsPerSegment): a segment that spans a pixel or two of the frame
    // looks no smoother for four steps, which only cost the rasteriser triangles.
    struct Width {
        float pen = 0.0f;
        float leastHalf = 0.0f;
        float longestStep = 0.0f;
    };

    // Appends the vertices of samples [nextIndex, count) to the strip; answers the new next
    // index (count when anything could be consumed, else nextIndex unchanged).
    int tessellate(const VLCore::DataModel::StylusPoint* samples, int count, int nextIndex,
                   Width width, GL::Model::VertexBuffer& strip);

    // Closes the strip of a finished stroke of `count` samples, all of them tessellated by this
    // tessellator. From three samples on, the band that lagged behind the newest sample is
    // completed: through the last segment, curved like the others, it narrows to a point at the
    // last sample. One or two samples give no band: the stroke is drawn whole as a dot or a
    // segment with round ends, as wide as the band would be, so that a click or a quick stroke
    // leaves its mark.
    void close(const VLCore::DataModel::StylusPoint* samples, int count, Width width,
               GL::Model::VertexBuffer& strip);

    // A rectangle the closed strip of those samples never leaves, found without making it: the
    // samples' extent widened by the widest half-width and by how far a curve between samples
    // may swing out; empty without samples.
    static VLCore::Rect bounds(const VLCore::DataModel::StylusPoint* samples, int count,
                               Width width);

    // Floats the strip of a stroke of that many samples takes at most, its end included.
    static int maxFloats(int samples);

private:
    void emitStep(const BandSample& next, GL::Model::VertexBuffer& strip);

    BandSample m_a;  // the two most recent band samples, carried into the next batch
    BandSample m_b;
};

}  // namespace VLRender
