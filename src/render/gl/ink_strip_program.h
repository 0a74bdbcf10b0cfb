#pragma once

#include "render/gl/gl_program.h"

#include <cstdint>

namespace VLRender::GL {

// Triangle strips whose vertices carry their own colour, so that many finished strokes of any
// colours go to GL in one draw (see InkBatch). It draws no drawing model.
class InkStripProgram : public GLProgram {
public:
    // One vertex as the buffer holds it.
    struct Vertex {
        float x;
        float y;
        uint8_t rgba[4];
    };

    bool init(int glType) override;
    void draw(Model::BaseDrawingModel* model, const float* mvp) override;
    // Draws the first vertexCount vertices of the buffer as one strip.
    void drawStrip(GLuint buffer, int vertexCount, const float* mvp);

private:
    GLint m_position = -1;
    GLint m_color = -1;
    GLint m_matrix = -1;
};

}  // namespace VLRender::GL
