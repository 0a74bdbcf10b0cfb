/*
 * Keeps a second GL buffer with the frame's corner coordinates beside the base model's vertices.
 * setFrame stores the frame at once and, when the buffers exist, posts an upload of its
 * coordinates; a frame set earlier is picked up by createBuffers. setFrameKind only changes the
 * program id, which the next draw compares with the bound one.
 */
#include "render/gl/model/textured_rectangle_model.h"

#include "render/gl/program_service.h"
#include "render/media/gl_frame.h"

namespace VLRender::GL::Model {

namespace {

// Four (u, v) corners.
constexpr GLsizeiptr kTexCoordBytes = 8 * sizeof(float);

}  // namespace

TexturedRectangleModel::TexturedRectangleModel()
    : BaseDrawingModel(ProgramService::kTexturedRectangle) {
    // Exactly four corners of two floats, which keeps push from starting at its minimum of 1024
    // floats.
    m_positions.reserve(8);
}

TexturedRectangleModel::~TexturedRectangleModel() {
    handOffBuffer(m_texCoordBuffer);
}

void TexturedRectangleModel::createBuffers() {
    BaseDrawingModel::createBuffers();
    if (!m_texCoordBuffer) glGenBuffers(1, &m_texCoordBuffer);
    uploadTextureCoords();
}

void TexturedRectangleModel::uploadTextureCoords() {
    // The buffers may be created before a frame is set; the coordinates then wait for the upload
    // that setFrame posts.
    if (!m_frame || !m_texCoordBuffer) return;
    glBindBuffer(GL_ARRAY_BUFFER, m_texCoordBuffer);
    glBufferData(GL_ARRAY_BUFFER, kTexCoordBytes, m_frame->getTextureCoords(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void TexturedRectangleModel::releaseBuffers() {
    BaseDrawingModel::releaseBuffers();
    if (m_texCoordBuffer) {
        glDeleteBuffers(1, &m_texCoordBuffer);
        m_texCoordBuffer = 0;
    }
}

void TexturedRectangleModel::requestUpdate(int part) {
    if (m_bufferState != kCreated) return;
    if (part == kTextureCoords)
        postFunction([this] { uploadTextureCoords(); });
    else
        BaseDrawingModel::requestUpdate(part);
}

void TexturedRectangleModel::setFrame(std::shared_ptr<Media::GLFrame> frame) {
    m_frame = std::move(frame);
    requestUpdate(kTextureCoords);
}

void TexturedRectangleModel::setFrameKind(int kind) {
    switch (kind) {
        case kRGBAFrame:
            m_programId = ProgramService::kTexturedRectangle;
            break;
        case kLuminanceFrame:
            m_programId = ProgramService::kGRAYTexturedRectangle;
            break;
        // Every other kind, kI420Frame among them, gets the YUV program.
        default:
            m_programId = ProgramService::kYUVTexturedRectangle;
            break;
    }
}

}  // namespace VLRender::GL::Model
