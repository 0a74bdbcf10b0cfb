#pragma once

#include "core/matrix4.h"
#include "core/rect.h"
#include "render/stroke_element.h"
#include "render/stroke_tessellator.h"

#include <atomic>
#include <memory>

namespace VLCore::DataModel {
class Stroke;
}

namespace VLRender::GL {

class InkBatch;

namespace Model {
class ColoredTriangleModel;
class VertexBuffer;
}  // namespace Model

// Draws a stroke as a smooth band of varying width. While the stroke grows, each frame
// tessellates only the samples that arrived since the previous frame and uploads only the
// vertices that added; a finished stroke is closed with a tip (one of one or two samples is drawn
// whole, a dot or a segment with round ends) and no longer changes. Its
// vertices are kept in a buffer sized to its samples; an ink cache that has drawn the finished
// band lets them go, and the band is tessellated again from the stroke when it is needed. A
// stroke that is finished when bound (a page's) gets no vertices until it is drawn. However
// small the board is drawn, no part of the band is thinner than kThinnestBandPixels: drawn at
// another scale, the band is made again.
class GLStrokeElement : public StrokeElement {
public:
    // No band is drawn thinner than this many pixels of the frame: a thinner one misses the
    // pixels' samples here and there, and a thin pen's line on a board drawn small shows dashed.
    static constexpr float kThinnestBandPixels = 1.0f;

    // No step along the band is longer than this many pixels of the frame: a segment of a few
    // pixels drawn as a straight line strays a fraction of a pixel from its curve.
    static constexpr float kLongestStepPixels = 2.0f;

    explicit GLStrokeElement(std::shared_ptr<Context> context);
    // Hands the GL buffers to the GL thread and detaches from the stroke, which may outlive it.
    ~GLStrokeElement() override;

    bool bindModel(std::shared_ptr<VLCore::DataModel::BaseModel> model) override;
    bool isReady() const override { return true; }
    // Every change of the stroke is one this element handles.
    bool onModelChanged(int event, std::shared_ptr<VLCore::DataModel::BaseModel> model,
                        int detail) override;
    void setTransform(const VLCore::Matrix4& matrix) override;
    void draw(const Transform& world) override;

    // Empty until the element draws a stroke that was finished when bound, and once an ink
    // cache took the band over; a draw of the element makes it anew.
    std::shared_ptr<Model::ColoredTriangleModel> getDrawingModel() const { return m_model; }

    // For an ink cache, on the render thread. Closes the band of a stroke that has finished
    // (without GL), then answers whether the cache may draw it: a finished band, shown, not
    // removed, and drawn in its view's coordinates.
    bool closeForCache();
    // Whether a band the cache drew may stay there: the element is still shown as it was.
    bool staysCached() const {
        return getState() == kLive && m_visible && !m_ownPlacement && !isAnimated();
    }
    // The finished band's extent in the element's coordinates; empty when it covers nothing.
    const VLCore::Rect& getBandBounds() const { return m_bandBounds; }
    // The least half-width, in the band's units, that keeps a band kThinnestBandPixels wide in a
    // frame of that size drawn with that matrix (from the band's units to clip space); 0 when the
    // matrix shows nothing.
    static float leastHalfWidth(const VLCore::Matrix4& mvp, int frameWidth, int frameHeight);
    // Adds the finished band, made with that least half-width, to the batch: its kept vertices
    // when they were, else the stroke tessellated again into `scratch`.
    void addBandTo(InkBatch& batch, Model::VertexBuffer& scratch, float leastHalfWidth);
    // The cache holds the band now: its vertices and GL buffer go.
    void releaseBand();
    // Set while an ink cache holds the band; read on any thread.
    void setInInkCache(bool cached) { m_inInkCache = cached; }
    bool isInInkCache() const { return m_inInkCache; }

private:
    // Consumes the new samples under the stroke's lock; closes the band once it is finished.
    void tessellate();
    // Takes a stroke that is finished already, its band left to be made when it is drawn.
    void bindFinished();
    // The finished band of the samples consumed, tessellated anew into `strip`.
    void retessellate(Model::VertexBuffer& strip, float leastHalfWidth) const;
    // The kept vertices made again with another least half-width.
    void remakeBand(float leastHalfWidth);
    // The band's width and steps for that least half-width, which is half a thinnest band of
    // the frame: a step of kLongestStepPixels.
    StrokeTessellator::Width bandWidth(float leastHalfWidth) const {
        return {m_penWidth, leastHalfWidth,
                leastHalfWidth * 2.0f * kLongestStepPixels / kThinnestBandPixels};
    }
    // A drawing model in the element's colour, for the element's own draws.
    std::shared_ptr<Model::ColoredTriangleModel> makeModel() const;
    void measureBand();
    void notePlacement();

    // A board holds thousands of finished strokes: the small fields come first, into the
    // padding at the end of the base class, and what only a growing band needs is kept apart.
    //
    // The element's own transform is not the identity: it is drawn apart from its view's ink.
    std::atomic<bool> m_ownPlacement{false};
    std::atomic<bool> m_inInkCache{false};
    // The least half-width the kept vertices were made with: the last frame's. Render thread.
    float m_leastHalfWidth = 0.0f;
    std::shared_ptr<Model::ColoredTriangleModel> m_model;
    std::shared_ptr<VLCore::DataModel::Stroke> m_stroke;
    // While the stroke grows.
    std::unique_ptr<StrokeTessellator> m_tessellator;
    VLCore::Rect m_bandBounds;
};

}  // namespace VLRender::GL
