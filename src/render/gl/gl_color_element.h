#pragma once

#include "render/color_element.h"

#include <memory>

namespace VLRender::GL {

namespace Model {
class ColoredTriangleModel;
}

// The colour element drawn as one rectangle strip.
class GLColorElement : public ColorElement {
public:
    explicit GLColorElement(std::shared_ptr<Context> context);
    // Hands the GL buffer to the GL thread.
    ~GLColorElement() override;

    void setBounds(const VLCore::Rect& bounds) override;
    void setColor(const Color& color) override;
    // The world transform as received: the view's layer already composed it.
    void draw(const Transform& world) override;

    std::shared_ptr<Model::ColoredTriangleModel> getDrawingModel() const { return m_model; }

private:
    std::shared_ptr<Model::ColoredTriangleModel> m_model;
};

}  // namespace VLRender::GL
