#pragma once

#include "render/stroke_element.h"
#include "render/stroke_tessellator.h"

#include <memory>

namespace VLCore::DataModel {
class Stroke;
}

namespace VLRender::GL {

namespace Model {
class ColoredTriangleModel;
}

// Draws a stroke as a smooth band of varying width. While the stroke grows, each frame
// tessellates only the samples that arrived since the previous frame and uploads only the
// vertices that added; a finished stroke is closed with a tip and no longer changes.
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
    void draw(const Transform& world) override;

    std::shared_ptr<Model::ColoredTriangleModel> getDrawingModel() const { return m_model; }

private:
    // Consumes the new samples under the stroke's lock; closes the band once it is finished.
    void tessellate();

    std::shared_ptr<Model::ColoredTriangleModel> m_model;
    std::shared_ptr<VLCore::DataModel::Stroke> m_stroke;
    StrokeTessellator m_tessellator;
};

}  // namespace VLRender::GL
