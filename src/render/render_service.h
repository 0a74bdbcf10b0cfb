#pragma once

#include "render/render_resource.h"

#include <cstdint>
#include <list>
#include <memory>

namespace VLRender {

class Color;
class Context;

namespace Media {
class Frame;
}

// A render back end for one surface: per-frame state, the registered sprite sheets and the
// queue of work that must run on the thread owning the GL context.
class RenderService {
public:
    virtual ~RenderService() = 0;
    virtual bool setGLType(int glType) = 0;
    // Answers the number of resources now registered.
    virtual int addRenderResource(const RenderResource& resource);
    virtual void init() = 0;
    virtual void releaseResources() = 0;
    virtual void resetClock();
    virtual void onContextLost(std::shared_ptr<Context> context);
    virtual void onContextRestored(std::shared_ptr<Context> context);
    virtual void clear(const Color& color);
    virtual void setViewport(int x, int y, int width, int height);
    virtual void enableBlending() = 0;
    virtual void disableBlending() = 0;
    virtual void runPendingMissions() = 0;
    virtual void postFrameRelease(std::shared_ptr<Media::Frame> frame) = 0;

    const std::list<RenderResource>& getRenderResources() const { return m_resources; }
    int64_t getStartTime() const { return m_startTime; }
    int getGLType() const { return m_glType; }

protected:
    int64_t m_startTime = 0;
    std::list<RenderResource> m_resources;
    int m_glType = 1;
};

}  // namespace VLRender
