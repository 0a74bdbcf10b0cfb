/*
 * Compiles and links a shader pair into m_program and offers the lookup and draw helpers that the
 * concrete programs share. buildKind picks the sources, build compiles both shaders and link
 * creates the program; locations can be looked up only after that. Failure at any stage is logged
 * or simply answered with false, and leaves no shader object behind. All of it needs the GL
 * context current.
 */
#include "render/gl/gl_program.h"

#include "io/velorin_service.h"

#include <cstring>
#include <vector>

namespace VLRender::GL {

namespace {

// The shader log is cut to this many bytes, terminator included.
constexpr GLsizei kCompileLogSize = 2048;

}  // namespace

void GLProgram::release() {
    // Zero means no program, so a second release does nothing.
    if (m_program) glDeleteProgram(m_program);
    m_program = 0;
}

GLint GLProgram::attributeLocation(const char* name) {
    return glGetAttribLocation(m_program, name);
}

GLint GLProgram::uniformLocation(const char* name) {
    return glGetUniformLocation(m_program, name);
}

bool GLProgram::buildKind(ShaderProgramKind kind, int glType) {
    return build(vertexShaderSource(kind, glType).c_str(),
                 fragmentShaderSource(kind, glType).c_str());
}

bool GLProgram::build(const char* vertexSource, const char* fragmentSource) {
    // Resolves the GL entry points for the current context, so it has to precede the first gl
    // call.
    initializeOpenGLFunctions();
    const GLuint vertexShader = glCreateShader(GL_VERTEX_SHADER);
    if (!vertexShader) return false;
    if (!compileShader(vertexShader, vertexSource)) {
        logCompileError(vertexShader);
        glDeleteShader(vertexShader);
        return false;
    }
    const GLuint fragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
    bool built = false;
    if (fragmentShader) {
        if (compileShader(fragmentShader, fragmentSource))
            built = link(vertexShader, fragmentShader);
        else
            logCompileError(fragmentShader);
        // A linked program keeps what it needs; the shader objects would only leak.
        glDeleteShader(fragmentShader);
    }
    // Reached whether or not the fragment shader worked. A shader still attached to a program is
    // only marked here, and GL frees it together with the program.
    glDeleteShader(vertexShader);
    return built;
}

bool GLProgram::compileShader(GLuint shader, const char* source) {
    const GLint length = static_cast<GLint>(std::strlen(source));
    glShaderSource(shader, 1, &source, &length);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    return compiled == GL_TRUE;
}

void GLProgram::logCompileError(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // Zero-filled, so an empty log prints as an empty string.
    char text[kCompileLogSize] = {};
    glGetShaderInfoLog(shader, kCompileLogSize, nullptr, text);
    if (const auto logger = VLIO::VelorinService::instance().getRenderLogger())
        logger->info("compile error:%s", text);
}

bool GLProgram::link(GLuint vertexShader, GLuint fragmentShader) {
    // Stored in the member at once, because the location lookups and draw calls read it from
    // there.
    m_program = glCreateProgram();
    if (!m_program) return false;
    glAttachShader(m_program, vertexShader);
    glAttachShader(m_program, fragmentShader);
    glLinkProgram(m_program);
    GLint linked = GL_FALSE;
    glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
    const auto logger = VLIO::VelorinService::instance().getRenderLogger();
    if (linked == GL_TRUE) {
        if (logger) logger->info("compile glsl success\n");
        return true;
    }
    GLint length = 0;
    glGetProgramiv(m_program, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed byte: a reported length of 0 still yields a valid empty string for the
    // logger.
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetProgramInfoLog(m_program, static_cast<GLsizei>(text.size()), nullptr, text.data());
    if (logger) logger->error("error link glsl program :%s", text.data());
    glDeleteProgram(m_program);
    // Reset so that release does not delete the same name again.
    m_program = 0;
    return false;
}

// Expects tightly packed pairs of floats, 8 bytes per vertex. The location must be a valid one, as
// -1 would turn into a huge unsigned index.
void GLProgram::bindVertexArray(GLint location, GLuint buffer) {
    glEnableVertexAttribArray(static_cast<GLuint>(location));
    // glVertexAttribPointer records the buffer bound at that moment, so the bind has to come
    // first; the null pointer then means offset 0 in that buffer.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(static_cast<GLuint>(location), 2, GL_FLOAT, GL_FALSE, 0, nullptr);
}

void GLProgram::drawTexturedStrip(GLint position, GLuint positionBuffer, GLint texturePosition,
                                  GLuint texturePositionBuffer, int vertexCount) {
    bindVertexArray(position, positionBuffer);
    // Binding the second buffer does not disturb the first attribute, which already remembers its
    // own. Both buffers must hold at least vertexCount pairs.
    bindVertexArray(texturePosition, texturePositionBuffer);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, vertexCount);
    glDisableVertexAttribArray(static_cast<GLuint>(position));
    glDisableVertexAttribArray(static_cast<GLuint>(texturePosition));
    // Unbinding leaves the attributes' recorded buffers alone, but keeps later buffer calls from
    // hitting this one by accident.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace VLRender::GL
