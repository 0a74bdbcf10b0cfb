/*
 * Draws a model's vertices as one triangle strip in a single colour. init stores the locations
 * that draw needs, so it has to run first.
 */
#include "render/gl/colored_triangle_program.h"

#include "render/gl/model/colored_triangle_model.h"

namespace VLRender::GL {

bool ColoredTriangleProgram::init(int glType) {
    if (!buildKind(ShaderProgramKind::ColoredTriangle, glType)) return false;
    m_position = attributeLocation("vPosition");
    m_color = uniformLocation("color");
    m_matrix = uniformLocation("mVPMatrix");
    return true;
}

void ColoredTriangleProgram::draw(Model::BaseDrawingModel* model, const float* mvp) {
    auto* triangles = dynamic_cast<Model::ColoredTriangleModel*>(model);
    // A strip needs three vertices to cover anything.
    if (!triangles || triangles->getVertexCount() <= 2) return;
    // The uniforms below go to whichever program is current.
    glUseProgram(m_program);
    glUniformMatrix4fv(m_matrix, 1, GL_FALSE, mvp);
    glUniform4fv(m_color, 1, triangles->getColor().data());
    bindVertexArray(m_position, triangles->getPositionBuffer());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, triangles->getVertexCount());
    // Attribute arrays are context state; left enabled, this one would carry over into the next
    // program's draw.
    glDisableVertexAttribArray(static_cast<GLuint>(m_position));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace VLRender::GL
