#pragma once

#include "render/gl/shader_sources.h"

#include <QOpenGLFunctions>

namespace VLRender::GL {

namespace Model {
class BaseDrawingModel;
}

// One linked GLSL program. Built and used on the GL thread; the GL program is deleted by
// release, never by the destructor (which may run where no context is current).
class GLProgram : protected QOpenGLFunctions {
public:
    virtual ~GLProgram() = default;

    virtual bool init(int glType) = 0;
    // mvp: column-major 4x4, uploaded untransposed. Models of another class draw nothing.
    virtual void draw(Model::BaseDrawingModel* model, const float* mvp) = 0;
    virtual void release();

    GLuint getProgramId() const { return m_program; }
    GLint attributeLocation(const char* name);
    GLint uniformLocation(const char* name);

protected:
    bool build(const char* vertexSource, const char* fragmentSource);
    bool buildKind(ShaderProgramKind kind, int glType);
    bool compileShader(GLuint shader, const char* source);
    void logCompileError(GLuint shader);
    bool link(GLuint vertexShader, GLuint fragmentShader);
    // Binds the buffer to a two-float attribute array, read from offset 0.
    void bindVertexArray(GLint location, GLuint buffer);
    // Draws a triangle strip from a position and a texture-coordinate buffer, then unbinds both.
    void drawTexturedStrip(GLint position, GLuint positionBuffer, GLint texturePosition,
                           GLuint texturePositionBuffer, int vertexCount);

    GLuint m_program = 0;
};

}  // namespace VLRender::GL
