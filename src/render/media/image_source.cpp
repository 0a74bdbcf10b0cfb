#include "render/media/image_source.h"

#include "render/media/frame_release.h"
#include "render/media/gl_rgba_frame.h"
#include "render/media/image_decoder.h"
#include "render/media/picture_decode_queue.h"

namespace VLRender::Media {

ImageSource::ImageSource() {
    setState(kWaiting);
}

ImageSource::~ImageSource() {
    if (m_pending) m_pending->cancel();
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

bool ImageSource::decode(PictureDecodeQueue& queue, int maxWidth, int maxHeight) {
    const int state = getState();
    if (state != kPresent && state != kReady) return false;
    if (m_pending) m_pending->cancel();
    m_pending = queue.decode(getLocalPath(), maxWidth, maxHeight);
    m_decodeBox = {maxWidth, maxHeight};
    setState(kDecoding);
    return true;
}

bool ImageSource::collect() {
    if (getState() != kDecoding || !m_pending || !m_pending->isDone()) return false;
    auto frame = m_pending->takeFrame();
    m_pending.reset();
    if (!frame) {
        setState(kFailed);
        return true;
    }
    releaseFrames();
    m_frame = std::move(frame);
    setState(kReady);
    return true;
}

void ImageSource::dropPicture() {
    if (!m_frame) return;
    if (m_pending) m_pending->cancel();
    m_pending.reset();
    releaseFrames();
    setState(kPresent);
}

size_t ImageSource::getPictureBytes() const {
    if (!m_frame) return 0;
    return static_cast<size_t>(m_frame->getWidth()) * static_cast<size_t>(m_frame->getHeight()) * 4;
}

}  // namespace VLRender::Media
