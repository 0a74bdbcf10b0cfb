#pragma once

#include "render/zoom_rect_model.h"

#include <memory>

namespace VLRender::GL {

namespace Model {
class ColoredTriangleModel;
}

// Covers the board outside the zoom rectangle with a translucent ring: a triangle strip between
// the covered area and the placed rectangle, rebuilt only when one of them changes.
class GLZoomRectModel : public ZoomRectModel {
public:
    explicit GLZoomRectModel(std::shared_ptr<Context> context);
    ~GLZoomRectModel() override;

    void setBounds(const VLCore::Rect& bounds) override;
    // Places the rectangle on the board; the element's own transform stays, and nothing is
    // invalidated.
    void setTransform(const VLCore::Matrix4& matrix) override;
    void draw(const Transform& world) override;
    bool isReady() const override { return false; }
    void setColor(const Color& color) override;
    bool setSize(int width, int height) override;

    // The placed rectangle, kept on the board.
    const VLCore::Rect& getInnerRect() const { return m_innerRect; }
    std::shared_ptr<Model::ColoredTriangleModel> getDrawingModel() const { return m_model; }

private:
    void rebuildRing();

    std::shared_ptr<Model::ColoredTriangleModel> m_model;
    VLCore::Rect m_innerRect;
};

}  // namespace VLRender::GL
