#pragma once

#include "render/color.h"
#include "render/gl/model/base_drawing_model.h"

namespace VLRender::GL::Model {

// A triangle strip filled with one colour: strokes and filled shapes.
class ColoredTriangleModel : public BaseDrawingModel {
public:
    ColoredTriangleModel();

    void setColor(const Color& color) { m_color = color; }
    const Color& getColor() const { return m_color; }

private:
    Color m_color;
};

}  // namespace VLRender::GL::Model
