#pragma once

#include "render/image_element.h"

#include <memory>

namespace VLRender::Media {
class GLFrame;
}

namespace VLRender::GL {

namespace Model {
class TexturedRectangleModel;
}

// Draws its frame through a textured rectangle over its bounds: luminance frames with the grey
// program, every other format with the RGBA one.
class GLImageElement : public ImageElement {
public:
    explicit GLImageElement(std::shared_ptr<Context> context);
    // The model's GL objects are released on the GL thread.
    ~GLImageElement() override;

    void setBounds(const VLCore::Rect& bounds) override;
    void draw(const Transform& world) override;
    // A frame that is not a GL frame counts as none: the element then draws nothing.
    void setFrame(std::shared_ptr<Media::Frame> frame) override;

    std::shared_ptr<Model::TexturedRectangleModel> getDrawingModel() const { return m_model; }
    std::shared_ptr<Media::GLFrame> getFrame() const { return m_frame; }

private:
    std::shared_ptr<Model::TexturedRectangleModel> m_model;
    std::shared_ptr<Media::GLFrame> m_frame;
};

}  // namespace VLRender::GL
