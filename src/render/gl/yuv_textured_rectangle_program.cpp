/*
 * Draws a rectangle from the three plane textures of a YUV frame and leaves the colour conversion
 * to the fragment shader. init() builds the program and finds the locations and samplers; draw()
 * binds the planes to units 0 to 2 and passes the model's buffers to drawTexturedStrip(). Samplers
 * and textures are paired by index, so both must keep the order Y, U, V.
 */
#include "render/gl/yuv_textured_rectangle_program.h"

#include "render/context.h"
#include "render/gl/model/textured_rectangle_model.h"
#include "render/media/gl_yuv_frame.h"

namespace VLRender::GL {

bool YUVTexturedRectangleProgram::init(int glType) {
    // Kept because draw() must know later whether the context is desktop GL.
    m_glType = glType;
    if (!buildKind(ShaderProgramKind::YUVTexturedRectangle, glType) || !findLocations(*this))
        return false;
    m_samplers[0] = uniformLocation("SamplerY");
    m_samplers[1] = uniformLocation("SamplerU");
    m_samplers[2] = uniformLocation("SamplerV");
    return true;
}

void YUVTexturedRectangleProgram::draw(Model::BaseDrawingModel* model, const float* mvp) {
    auto* rect = dynamic_cast<Model::TexturedRectangleModel*>(model);
    if (!rect) return;
    auto frame = std::dynamic_pointer_cast<Media::GLYUVFrame>(rect->getFrame());
    if (!frame) return;
    if (!frame->isUploaded()) frame->prepare();
    glUseProgram(m_program);
    glUniformMatrix4fv(m_matrix, 1, GL_FALSE, mvp);
    // Only the fixed-function desktop pipeline knows this switch; OpenGL ES rejects it.
    if (m_glType == Context::kDesktopGL) glEnable(GL_TEXTURE_2D);
    const GLuint textures[3] = {frame->getYTexture(), frame->getUTexture(), frame->getVTexture()};
    // The GL_TEXTURE0 constants are consecutive, so adding the index selects units 0, 1 and 2.
    for (int unit = 0; unit < 3; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, textures[unit]);
        glUniform1i(m_samplers[unit], unit);
    }
    drawTexturedStrip(m_position, rect->getPositionBuffer(), m_texturePosition,
                      rect->getTexCoordBuffer(), rect->getVertexCount());
    glBindTexture(GL_TEXTURE_2D, 0);
    // The loop ended on unit 2; code that binds without choosing a unit expects unit 0.
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace VLRender::GL
