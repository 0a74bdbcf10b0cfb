#pragma once

#include "core/datamodel/base_model.h"

#include <array>

namespace VLCore::DataModel {

// A rectangle to draw (its bounds) with a fill colour, a border colour and a border width.
class RectangleInfo : public BaseModel {
public:
    using Rgba = std::array<float, 4>;

    int getModelType() const override { return kModelRectangle; }

    void setRectColor(const float rgba[4]) { m_fillColor = {rgba[0], rgba[1], rgba[2], rgba[3]}; }
    const Rgba& getRectColor() const { return m_fillColor; }
    void setBorderColor(const float rgba[4]) {
        m_borderColor = {rgba[0], rgba[1], rgba[2], rgba[3]};
    }
    const Rgba& getBorderColor() const { return m_borderColor; }
    void setLineWidth(float width) { m_lineWidth = width; }
    float getLineWidth() const { return m_lineWidth; }

    // The edges are taken as given: right < left makes a negative width.
    bool setEdges(float left, float top, float right, float bottom);

private:
    Rgba m_fillColor{};
    Rgba m_borderColor{};
    float m_lineWidth = 0.0f;
};

}  // namespace VLCore::DataModel
