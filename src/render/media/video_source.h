#pragma once

#include "render/media/base_source.h"
#include "render/media/frame_data.h"

#include <memory>
#include <mutex>

namespace VLRender {
class UIElement;
}

namespace VLRender::Media {

class GLFrame;

// The pictures of one video stream, pushed from the threads that decode them and shown on the
// render thread. Two frames: a picture is copied into one the render thread is not reading,
// which then becomes the front. The frame getFrame returned is never written until the next
// getFrame, so the GL thread can upload it while the next picture is copied.
class VideoSource : public BaseSource {
public:
    // Hands both frames to the GL thread for release.
    ~VideoSource() override;

    // The newest picture once there is one (state 2), else empty.
    std::shared_ptr<Frame> getFrame() override;
    std::shared_ptr<Frame> renderPage(int) override { return nullptr; }
    bool open(const std::string&) override { return true; }
    bool load() override { return true; }
    // State 6: later pictures are dropped and the target is forgotten.
    void close() override;

    // Any thread. The first picture makes the two frames for its format (I420, RGB, RGBA or
    // BGRA); later ones are copied in whatever their size.
    void pushFrame(const FrameData& picture);
    // Two I420 frames of that size in place of the current ones; the state stays.
    void initFrames(int width, int height);
    // The element told to redraw on every picture; its owner clears it before going away.
    void setTarget(UIElement* target);
    // Settles both frames' upload state and returns to state 1.
    void releaseWaiters();

private:
    static constexpr int kNone = -1;

    bool makeFrames(const FrameData& picture);
    void replaceFrames(std::shared_ptr<GLFrame> first, std::shared_ptr<GLFrame> second);

    // Serialises the delivering threads and initFrames, so one picture is copied at a time.
    std::mutex m_pushMutex;
    // Guards the fields below; never held while a picture is copied.
    std::mutex m_mutex;
    std::shared_ptr<GLFrame> m_frames[2];
    int m_front = 0;
    int m_read = kNone;     // the frame getFrame last returned
    int m_writing = kNone;  // the frame a picture is being copied into
    UIElement* m_target = nullptr;
};

}  // namespace VLRender::Media
