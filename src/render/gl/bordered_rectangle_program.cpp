/*
 * Builds the bordered rectangle shader, looks up its inputs by name and draws one rectangle model
 * per call. init must succeed with the GL context current before draw is used, since draw relies
 * on the program and locations stored there.
 */
#include "render/gl/bordered_rectangle_program.h"

#include "io/velorin_service.h"
#include "render/gl/model/bordered_rectangle_model.h"

namespace VLRender::GL {

bool BorderedRectangleProgram::init(int glType) {
    if (!buildKind(ShaderProgramKind::BorderedRectangle, glType)) return false;
    m_position = attributeLocation("vPosition");
    m_texturePosition = attributeLocation("vTexturePosition");
    m_borderColor = uniformLocation("borderColor");
    m_rectColor = uniformLocation("rectColor");
    m_matrix = uniformLocation("mVPMatrix");
    m_lineWidth = uniformLocation("lineWidth");
    m_rectWidth = uniformLocation("rectWidth");
    m_rectHeight = uniformLocation("rectHeight");
    // GL answers -1 for a name that is not active in the linked program, which includes one
    // declared in the shader but not used. Dropping such a use from the shader source therefore
    // makes init fail.
    for (GLint location : {m_position, m_texturePosition, m_borderColor, m_rectColor, m_rectWidth,
                           m_rectHeight, m_lineWidth}) {
        if (location == -1) {
            if (const auto logger = VLIO::VelorinService::instance().getRenderLogger())
                logger->error("can't get location of params failed");
            return false;
        }
    }
    return true;
}

// A null model or one of another type draws nothing.
void BorderedRectangleProgram::draw(Model::BaseDrawingModel* model, const float* mvp) {
    auto* rect = dynamic_cast<Model::BorderedRectangleModel*>(model);
    if (!rect) return;
    // glUniform calls write to the program in use, so this has to come before them.
    glUseProgram(m_program);
    glUniformMatrix4fv(m_matrix, 1, GL_FALSE, mvp);
    glUniform4fv(m_borderColor, 1, rect->getBorderColor());
    glUniform4fv(m_rectColor, 1, rect->getRectColor());
    glUniform1f(m_rectWidth, rect->rectWidth());
    glUniform1f(m_rectHeight, rect->rectHeight());
    glUniform1f(m_lineWidth, rect->getLineWidth());
    drawTexturedStrip(m_position, rect->getPositionBuffer(), m_texturePosition,
                      rect->getTexCoordBuffer(), rect->getVertexCount());
}

}  // namespace VLRender::GL
