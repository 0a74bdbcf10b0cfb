#pragma once

#include "render/gl/gl_program.h"

namespace VLRender::GL {

// A filled rectangle with a border of its own colour: selection and frame rectangles.
class BorderedRectangleProgram : public GLProgram {
public:
    bool init(int glType) override;
    void draw(Model::BaseDrawingModel* model, const float* mvp) override;

private:
    GLint m_position = -1;
    GLint m_texturePosition = -1;
    GLint m_borderColor = -1;
    GLint m_rectColor = -1;
    GLint m_matrix = -1;
    GLint m_lineWidth = -1;
    GLint m_rectWidth = -1;
    GLint m_rectHeight = -1;
};

}  // namespace VLRender::GL
