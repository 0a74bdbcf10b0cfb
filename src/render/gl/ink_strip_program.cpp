/*
 * Builds the ink strip program and draws one triangle strip whose positions and colours lie
 * interleaved in a single buffer. init must succeed before drawStrip, which uses the attribute
 * locations found there. drawStrip leaves both attribute arrays disabled and no array buffer
 * bound, but its program stays in use.
 */
#include "render/gl/ink_strip_program.h"

#include <cstddef>

namespace VLRender::GL {

bool InkStripProgram::init(int glType) {
    if (!buildKind(ShaderProgramKind::InkStrip, glType)) return false;
    m_position = attributeLocation("vPosition");
    m_color = attributeLocation("vColor");
    m_matrix = uniformLocation("mVPMatrix");
    return m_position != -1 && m_color != -1;
}

void InkStripProgram::draw(Model::BaseDrawingModel*, const float*) {}

void InkStripProgram::drawStrip(GLuint buffer, int vertexCount, const float* mvp) {
    // A strip needs three vertices to cover anything.
    if (vertexCount <= 2) return;
    const auto position = static_cast<GLuint>(m_position);
    const auto color = static_cast<GLuint>(m_color);
    glUseProgram(m_program);
    glUniformMatrix4fv(m_matrix, 1, GL_FALSE, mvp);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableVertexAttribArray(position);
    glVertexAttribPointer(position, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(color);
    // GL_TRUE scales each colour byte to 0..1, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(color, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, rgba)));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, vertexCount);
    glDisableVertexAttribArray(position);
    glDisableVertexAttribArray(color);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace VLRender::GL
