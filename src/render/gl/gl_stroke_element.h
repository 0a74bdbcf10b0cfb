#pragma once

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
// band lets them go, and the band is tessellated again from the stroke when it is needed.
class GLStrokeElement : public StrokeElement {
public:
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

    // Empty once an ink cache took the band over; a draw of the element makes it anew.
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
    // Adds the finished band to the batch: its kept vertices, or, once they are gone, the
    // stroke tessellated again into `scratch`.
    void addBandTo(InkBatch& batch, Model::VertexBuffer& scratch);
    // The cache holds the band now: its vertices and GL buffer go.
    void releaseBand();
    // Set while an ink cache holds the band; read on any thread.
    void setInInkCache(bool cached) { m_inInkCache = cached; }
    bool isInInkCache() const { return m_inInkCache; }

private:
    // Consumes the new samples under the stroke's lock; closes the band once it is finished.
    void tessellate();
    // The finished band of the samples consumed, tessellated anew into `strip`.
    void retessellate(Model::VertexBuffer& strip) const;
    // A drawing model in the element's colour, for the element's own draws.
    std::shared_ptr<Model::ColoredTriangleModel> makeModel() const;
    void measureBand();
    void notePlacement();

    std::shared_ptr<Model::ColoredTriangleModel> m_model;
    std::shared_ptr<VLCore::DataModel::Stroke> m_stroke;
    StrokeTessellator m_tessellator;
    VLCore::Rect m_bandBounds;
    // The element's own transform is not the identity: it is drawn apart from its view's ink.
    std::atomic<bool> m_ownPlacement{false};
    std::atomic<bool> m_inInkCache{false};
};

}  // namespace VLRender::GL
