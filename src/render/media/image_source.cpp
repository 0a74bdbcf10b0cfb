/*
 * Holds one picture and moves it between states. decode takes a present or shown picture to
 * kDecoding, collect ends that in kReady or kFailed, and dropPicture returns it to kPresent.
 * m_pending is the outstanding request, while m_frame and m_charge belong together: the charge
 * accounts for the frame's memory and is replaced or given up with it.
 */
#include "render/media/image_source.h"

#include "render/media/frame_release.h"
#include "render/media/gl_rgba_frame.h"
#include "render/media/image_decoder.h"
#include "render/media/picture_decode_queue.h"

namespace VLRender::Media {

ImageSource::ImageSource() {
    setState(kWaiting);
}

ImageSource::ImageSource(std::string file) : m_file(std::move(file)) {
    setState(kPresent);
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
    // Opened at once, outside any budget.
    m_charge = PictureCharge();
    return true;
}

void ImageSource::releaseFrames() {
    m_charge = PictureCharge();
    if (!m_frame) return;
    m_frame->release();
    m_frame.reset();
}

void ImageSource::reload() {
    open(getFile());
}

bool ImageSource::decode(PictureDecodeQueue& queue, int maxWidth, int maxHeight) {
    const int state = getState();
    if (state != kPresent && state != kReady) return false;
    if (m_pending) m_pending->cancel();
    m_pending = queue.decode(getFile(), maxWidth, maxHeight);
    m_decodeBox = {maxWidth, maxHeight};
    setState(kDecoding);
    return true;
}

bool ImageSource::collect() {
    if (getState() != kDecoding || !m_pending || !m_pending->isDone()) return false;
    auto decoded = m_pending->take();
    m_pending.reset();
    // A failure returns before releaseFrames, so an earlier frame and its charge stay held.
    if (!decoded.frame) {
        setState(kFailed);
        return true;
    }
    // Must run before the new picture is moved in, because it clears both m_frame and m_charge.
    releaseFrames();
    m_frame = std::move(decoded.frame);
    m_charge = std::move(decoded.charge);
    setState(kReady);
    return true;
}

void ImageSource::dropPicture() {
    const int state = getState();
    // A failed picture stays in kFailed: going back to kPresent would let decode accept it again.
    if (state != kReady && state != kDecoding) return;
    if (m_pending) m_pending->cancel();
    m_pending.reset();
    releaseFrames();
    setState(kPresent);
}

}  // namespace VLRender::Media
