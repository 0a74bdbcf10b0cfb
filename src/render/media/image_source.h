#pragma once

#include "render/media/base_source.h"

namespace VLRender::Media {

class GLRGBAFrame;

// One decoded image file. Used on the render thread.
class ImageSource : public BaseSource {
public:
    // Waiting until bound: a view shows its loading animation for an image it cannot find yet.
    ImageSource();
    // Hands the frame's GL objects to the GL thread.
    ~ImageSource() override;

    std::shared_ptr<Frame> getFrame() override;
    // The image; the index is ignored.
    std::shared_ptr<Frame> renderPage(int pageIndex) override;
    // A file that does not decode keeps the previous picture and answers false.
    bool open(const std::string& path) override;
    // GL thread.
    void releaseFrames() override;
    void reload() override;

private:
    std::shared_ptr<GLRGBAFrame> m_frame;
};

}  // namespace VLRender::Media
