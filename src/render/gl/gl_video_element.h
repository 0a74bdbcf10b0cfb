#pragma once

#include "render/video_element.h"

#include <memory>

namespace VLRender::Media {
class GLFrame;
}

namespace VLRender::GL {

namespace Model {
class TexturedRectangleModel;
}

// Draws the current video picture opaque (blending off while it draws), I420 pictures through
// the YUV program.
class GLVideoElement : public VideoElement {
public:
    explicit GLVideoElement(std::shared_ptr<Context> context);
    // The model's GL objects are released on the GL thread.
    ~GLVideoElement() override;

    void setBounds(const VLCore::Rect& bounds) override;
    void draw(const Transform& world) override;
    // A frame that is not a GL frame counts as none.
    void setFrame(std::shared_ptr<Media::Frame> frame) override;

    std::shared_ptr<Model::TexturedRectangleModel> getDrawingModel() const { return m_model; }

private:
    std::shared_ptr<Model::TexturedRectangleModel> m_model;
    std::shared_ptr<Media::GLFrame> m_frame;
};

}  // namespace VLRender::GL
