/*
 * Draws a textured strip with a single sampler, either from a model's frame or from a texture the
 * caller names. init() builds the shaders and stores the locations, and must succeed before
 * anything is drawn. draw() and drawTexture() both end in drawStrip(), which sets the program,
 * matrix and texture.
 */
#include "render/gl/textured_rectangle_program.h"

#include "io/velorin_service.h"
#include "render/gl/model/textured_rectangle_model.h"
#include "render/media/gl_rgba_frame.h"

namespace VLRender::GL {

bool TextureLocations::findLocations(GLProgram& program) {
    // All three are looked up before any is tested, so the members are overwritten even on
    // failure; -1 is GL's answer for a name not active in the program.
    const char* missing = nullptr;
    m_position = program.attributeLocation("vPosition");
    m_matrix = program.uniformLocation("mVPMatrix");
    m_texturePosition = program.attributeLocation("vTexturePosition");
    if (m_position == -1)
        missing = "can't get positon location index for gl widget program";
    else if (m_matrix == -1)
        missing = "can't get matrix location index for gl widget program";
    else if (m_texturePosition == -1)
        missing = "can't get texture location index  for widget program";
    if (!missing) return true;
    if (const auto logger = VLIO::VelorinService::instance().getRenderLogger())
        logger->info("%s", missing);
    return false;
}

bool TexturedRectangleProgram::init(int glType) {
    // The order matters: locations exist only once the program is linked.
    if (!buildKind(m_kind, glType) || !findLocations(*this)) return false;
    m_sampler = uniformLocation("vTexture");
    return true;
}

void TexturedRectangleProgram::draw(Model::BaseDrawingModel* model, const float* mvp) {
    auto* rect = dynamic_cast<Model::TexturedRectangleModel*>(model);
    if (!rect) return;
    // A frame of another type, or one that cannot be prepared, ends the draw before any program or
    // texture is bound here.
    auto frame = std::dynamic_pointer_cast<Media::GLRGBAFrame>(rect->getFrame());
    if (!frame || !frame->prepare()) return;
    drawStrip(frame->getTextureId(), rect->getPositionBuffer(), rect->getTexCoordBuffer(),
              rect->getVertexCount(), mvp);
}

void TexturedRectangleProgram::drawTexture(GLuint texture, GLuint positionBuffer,
                                           GLuint texCoordBuffer, const float* mvp) {
    constexpr int kCorners = 4;
    drawStrip(texture, positionBuffer, texCoordBuffer, kCorners, mvp);
}

void TexturedRectangleProgram::drawStrip(GLuint texture, GLuint positionBuffer,
                                         GLuint texCoordBuffer, int vertexCount, const float* mvp) {
    glUseProgram(m_program);
    glUniformMatrix4fv(m_matrix, 1, GL_FALSE, mvp);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // A sampler takes the unit's number, not the texture's name, and is set while its program is
    // in use.
    glUniform1i(m_sampler, 0);
    drawTexturedStrip(m_position, positionBuffer, m_texturePosition, texCoordBuffer, vertexCount);
    // Leaves unit 0 empty, so later texture calls cannot change this texture by accident.
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace VLRender::GL
