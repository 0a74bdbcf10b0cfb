#pragma once

#include "render/gl/gl_program.h"

namespace VLRender::GL {

// Locations shared by the programs that draw a rectangle textured from frames.
class TextureLocations {
protected:
    // Looks up the three checked locations; logs and answers false at the first one missing.
    bool findLocations(GLProgram& program);

    GLint m_matrix = -1;
    GLint m_position = -1;
    GLint m_texturePosition = -1;
};

// A rectangle textured from one RGBA (or RGB, BGRA) frame: images, text, sprites.
class TexturedRectangleProgram : public GLProgram, protected TextureLocations {
public:
    TexturedRectangleProgram() : TexturedRectangleProgram(ShaderProgramKind::TexturedRectangle) {}

    bool init(int glType) override;
    void draw(Model::BaseDrawingModel* model, const float* mvp) override;
    // A texture of the caller's over a strip of four vertices: positions and texture
    // coordinates, two floats each, in two buffers.
    void drawTexture(GLuint texture, GLuint positionBuffer, GLuint texCoordBuffer,
                     const float* mvp);

protected:
    explicit TexturedRectangleProgram(ShaderProgramKind kind) : m_kind(kind) {}

private:
    void drawStrip(GLuint texture, GLuint positionBuffer, GLuint texCoordBuffer, int vertexCount,
                   const float* mvp);

    ShaderProgramKind m_kind;
    GLint m_sampler = -1;
};

// The same rectangle for one-channel grey frames.
class GRAYTexturedRectangleProgram : public TexturedRectangleProgram {
public:
    GRAYTexturedRectangleProgram()
        : TexturedRectangleProgram(ShaderProgramKind::GRAYTexturedRectangle) {}
};

}  // namespace VLRender::GL
