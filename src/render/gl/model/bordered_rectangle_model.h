#pragma once

#include "render/gl/model/base_drawing_model.h"

namespace VLRender::GL::Model {

// A rectangle filled with one colour inside a border of another; the shader tells border from
// inside by the texture coordinates, so the rectangle's size in pixels goes with it.
class BorderedRectangleModel : public BaseDrawingModel {
public:
    BorderedRectangleModel();
    ~BorderedRectangleModel() override;

    void createBuffers() override;
    void releaseBuffers() override;

    void setBorderColor(float r, float g, float b, float a);
    void setRectColor(float r, float g, float b, float a);
    void setLineWidth(float width) { m_lineWidth = width; }
    const float* getBorderColor() const { return m_borderColor; }
    const float* getRectColor() const { return m_rectColor; }
    float getLineWidth() const { return m_lineWidth; }
    GLuint getTexCoordBuffer() const { return m_texCoordBuffer; }

    // Whole pixels between the first and the fourth vertex of setRect, cut toward zero.
    float rectWidth() const;
    float rectHeight() const;

private:
    float m_lineWidth = 3.0f;
    float m_borderColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_rectColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    GLuint m_texCoordBuffer = 0;
    float m_texCoords[8] = {};
};

}  // namespace VLRender::GL::Model
