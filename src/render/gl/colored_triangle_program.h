#pragma once

#include "render/gl/gl_program.h"

namespace VLRender::GL {

// Solid-colour triangle strips: strokes and filled shapes.
class ColoredTriangleProgram : public GLProgram {
public:
    bool init(int glType) override;
    void draw(Model::BaseDrawingModel* model, const float* mvp) override;

private:
    GLint m_position = -1;
    GLint m_color = -1;
    GLint m_matrix = -1;
};

}  // namespace VLRender::GL
