#pragma once

#include "core/log/logger.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace VLRender {

class RenderService;

namespace Media {
class PictureBudget;
class PictureDecodeQueue;
}  // namespace Media

namespace Text {
class BaseTextService;
}

// The root of the render core for one GL surface: its render service and the render-request
// counter through which views and the board tell the screens that a new frame is needed.
class Context {
public:
    // GL types: the dialect the shader programs are built in.
    static constexpr int kDesktopGL = 0;
    static constexpr int kOpenGLES2 = 1;
    static constexpr int kOpenGLES3 = 2;
    // Render modes: continuous, or frames only after a render request.
    static constexpr int kContinuous = 0;
    static constexpr int kOnDemand = 1;

    Context();
    // Waits for a picture decode under way: its delivery asks this context for a frame.
    virtual ~Context();

    // False, and nothing made, for a GL type outside 0..2; otherwise a new render service and
    // text service.
    bool init(int glType);
    // Takes the logger and loads the text service's font (a context without one draws no text).
    virtual bool start();
    virtual bool releaseResources();
    virtual int getType() const { return m_glType; }
    virtual std::shared_ptr<VLCore::Log::Logger> getLogger() const { return m_logger; }
    std::shared_ptr<RenderService> getRenderService() const { return m_renderService; }
    std::shared_ptr<Text::BaseTextService> getTextService() const { return m_textService; }

    // Callable from any thread; the callback runs on the caller's thread.
    void requestRender(int reason);
    uint64_t getRenderRequestCount() const { return m_renderRequests.load(); }
    bool isContinuousMode() const { return m_renderMode == kContinuous; }
    void setRenderMode(int mode) { m_renderMode = mode; }
    // Any thread. Once this returns, the callback it replaced runs no more: its owner may go.
    void setRenderCallback(std::function<void()> callback);

    // The pictures of this context's views are decoded here; each delivery requests a render.
    Media::PictureDecodeQueue& getPictureQueue() { return *m_pictureQueue; }
    // Render thread.
    Media::PictureBudget& getPictureBudget() { return *m_pictureBudget; }

private:
    // The callback is set on the GUI thread while decode and receive threads request renders.
    std::mutex m_callbackLock;
    std::function<void()> m_renderCallback;
    std::shared_ptr<VLCore::Log::Logger> m_logger;
    std::shared_ptr<RenderService> m_renderService;
    std::shared_ptr<Text::BaseTextService> m_textService;
    int m_glType = kOpenGLES2;
    std::atomic<uint64_t> m_renderRequests{0};
    int m_renderMode = kOnDemand;
    std::unique_ptr<Media::PictureBudget> m_pictureBudget;
    std::unique_ptr<Media::PictureDecodeQueue> m_pictureQueue;
};

}  // namespace VLRender
