#pragma once

#include <memory>

namespace VLRender::Media {
class GLRGBAFrame;
}

namespace VLRender::Text {

class TextLine;

// Turns a line of text into a picture. One per render context, used on the render thread.
class BaseTextService {
public:
    virtual ~BaseTextService() = default;

    // Loads the font; false leaves the service unable to render.
    virtual bool init() = 0;
    // Empty when nothing could be drawn.
    virtual std::shared_ptr<Media::GLRGBAFrame> renderText(std::shared_ptr<TextLine> line) = 0;
};

}  // namespace VLRender::Text
