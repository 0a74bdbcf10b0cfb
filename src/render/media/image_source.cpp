#include "render/media/image_source.h"

#include "render/media/frame_release.h"
#include "render/media/gl_rgba_frame.h"
#include "render/media/image_decoder.h"

namespace VLRender::Media {

ImageSource::ImageSource() {
    setState(kWaiting);
}

ImageSource::~ImageSource() {
    postFrameRelease(std::move(m_frame));
}

std::shared_ptr<Frame> ImageSource::getFrame() {
    return m_frame;
}

std::shared_ptr<Frame> ImageSource::renderPage(int) {
    return m_frame;
}

bool ImageSource::open(const std::string& path) {
    auto frame = loadImageFrame(path, kMaxShownPictureSide);
    if (!frame) return false;
    m_frame = std::move(frame);
    return true;
}

void ImageSource::releaseFrames() {
    if (!m_frame) return;
    m_frame->release();
    m_frame.reset();
}

void ImageSource::reload() {
    open(getLocalPath());
}

}  // namespace VLRender::Media
