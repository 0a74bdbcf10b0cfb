#pragma once

#include "render/gl/model/base_drawing_model.h"

namespace VLRender::Media {
class GLFrame;
}

namespace VLRender::GL::Model {

// A rectangle showing a frame; the frame's corner coordinates go into a second buffer in the
// same corner order as the rectangle's vertices.
class TexturedRectangleModel : public BaseDrawingModel {
public:
    // Frame kinds given by the elements: which program samples the frame.
    static constexpr int kI420Frame = 0;
    static constexpr int kLuminanceFrame = 1;
    static constexpr int kRGBAFrame = 2;
    // What requestUpdate refreshes besides the vertices.
    static constexpr int kTextureCoords = 1;

    TexturedRectangleModel();
    ~TexturedRectangleModel() override;

    void createBuffers() override;
    void releaseBuffers() override;
    void requestUpdate(int part) override;

    void setFrame(std::shared_ptr<Media::GLFrame> frame);
    std::shared_ptr<Media::GLFrame> getFrame() const { return m_frame; }
    // The next draw samples with the program for that kind.
    void setFrameKind(int kind);
    void uploadTextureCoords();
    GLuint getTexCoordBuffer() const { return m_texCoordBuffer; }

private:
    std::shared_ptr<Media::GLFrame> m_frame;
    GLuint m_texCoordBuffer = 0;
};

}  // namespace VLRender::GL::Model
