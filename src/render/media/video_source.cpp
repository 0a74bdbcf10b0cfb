#include "render/media/video_source.h"

#include "render/media/frame_release.h"
#include "render/media/gl_rgba_frame.h"
#include "render/media/gl_yuv_frame.h"
#include "render/ui_element.h"

namespace VLRender::Media {

namespace {

std::shared_ptr<GLFrame> makeFrame(const FrameData& picture) {
    switch (picture.format) {
        case FrameData::kI420: {
            auto frame = std::make_shared<GLYUVFrame>();
            frame->setSize(picture.width, picture.height, Frame::kI420);
            return frame;
        }
        case FrameData::kRGB:
        case FrameData::kRGBA:
        case FrameData::kBGRA: {
            // FrameData's packed formats share their codes with the frame formats.
            auto frame = std::make_shared<GLRGBAFrame>();
            frame->setSize(picture.width, picture.height, picture.format);
            frame->setFreeAfterUpload(false);
            return frame;
        }
        default:
            return nullptr;
    }
}

}  // namespace

VideoSource::~VideoSource() {
    setState(kClosed);
    m_target = nullptr;
    for (auto& frame : m_frames) postFrameRelease(std::move(frame));
}

std::shared_ptr<Frame> VideoSource::getFrame() {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (getState() != kPresent) return nullptr;
    // The front frame may be the one being rewritten (when the render thread still held the
    // other one); the render thread then keeps the picture it has.
    if (m_writing != m_front) m_read = m_front;
    return m_read == kNone ? nullptr : m_frames[m_read];
}

void VideoSource::close() {
    std::lock_guard<std::mutex> guard(m_mutex);
    setState(kClosed);
    m_target = nullptr;
}

void VideoSource::setTarget(UIElement* target) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_target = target;
}

bool VideoSource::makeFrames(const FrameData& picture) {
    auto first = makeFrame(picture);
    auto second = makeFrame(picture);
    if (!first || !second) return false;
    replaceFrames(std::move(first), std::move(second));
    return true;
}

void VideoSource::replaceFrames(std::shared_ptr<GLFrame> first, std::shared_ptr<GLFrame> second) {
    std::shared_ptr<GLFrame> previous[2];
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        previous[0] = std::exchange(m_frames[0], std::move(first));
        previous[1] = std::exchange(m_frames[1], std::move(second));
        m_front = 0;
        m_read = kNone;
    }
    for (auto& frame : previous) postFrameRelease(std::move(frame));
}

void VideoSource::initFrames(int width, int height) {
    std::lock_guard<std::mutex> pushGuard(m_pushMutex);
    auto first = std::make_shared<GLYUVFrame>();
    auto second = std::make_shared<GLYUVFrame>();
    first->setSize(width, height, Frame::kI420);
    second->setSize(width, height, Frame::kI420);
    replaceFrames(std::move(first), std::move(second));
}

void VideoSource::pushFrame(const FrameData& picture) {
    std::lock_guard<std::mutex> pushGuard(m_pushMutex);
    const int state = getState();
    if (state == kClosed) return;
    bool haveFrames;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        haveFrames = m_frames[0] && m_frames[1];
    }
    // A picture of a format without frames makes none, and the source keeps waiting for one.
    if (state == kNew || !haveFrames) {
        if (!makeFrames(picture)) return;
        if (state == kNew) setState(kWaiting);
    }
    std::shared_ptr<GLFrame> target;
    int index;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (getState() == kClosed) return;
        // The back frame, unless the render thread still reads it: then the front, which the
        // render thread has not taken yet, is replaced by the newer picture.
        index = 1 - m_front;
        if (index == m_read) index = m_front;
        m_writing = index;
        target = m_frames[index];
    }
    target->setFrameData(picture);
    std::lock_guard<std::mutex> guard(m_mutex);
    m_writing = kNone;
    if (getState() == kClosed) return;
    m_front = index;
    setState(kPresent);
    if (m_target) m_target->invalidate(true);
}

void VideoSource::releaseWaiters() {
    std::lock_guard<std::mutex> guard(m_mutex);
    for (const auto& frame : m_frames)
        if (frame) frame->notifyUploaded();
    setState(kWaiting);
}

}  // namespace VLRender::Media
