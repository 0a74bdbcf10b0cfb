#pragma once

#include "mission/mission_pool.h"
#include "render/gl/multisample_target.h"
#include "render/render_service.h"

#include <QOpenGLFunctions>

#include <memory>

namespace VLRender::GL {

class ProgramService;
class TextureService;

// The OpenGL back end: shader programs, the texture cache, per-frame GL state and the queue of
// missions that other threads hand to the GL thread. Every GL call here runs on the thread that
// owns the GL context.
class GLRenderService : public RenderService, protected QOpenGLFunctions {
public:
    GLRenderService();
    ~GLRenderService() override;

    bool setGLType(int glType) override;
    void init() override;
    void releaseResources() override;
    void onContextLost(std::shared_ptr<Context> context) override;
    void onContextRestored(std::shared_ptr<Context> context) override;
    void clear(const Color& color) override;
    void setViewport(int x, int y, int width, int height) override;
    void enableBlending() override;
    void disableBlending() override;
    // One pass over the queued missions, in posting order; never sleeps.
    void runPendingMissions() override;
    void postFrameRelease(std::shared_ptr<Media::Frame> frame) override;

    std::shared_ptr<ProgramService> getProgramService() const { return m_programService; }
    std::shared_ptr<TextureService> getTextureService() const { return m_textureService; }
    velorin::mission::mission_pool& getMissionQueue() { return m_missionQueue; }
    // The multisampled storage the views' ink caches draw their passes in.
    MultisampleTarget& getMultisampleTarget() { return m_multisampleTarget; }

private:
    std::shared_ptr<ProgramService> m_programService;
    std::shared_ptr<TextureService> m_textureService;
    velorin::mission::mission_pool m_missionQueue;
    MultisampleTarget m_multisampleTarget;
};

}  // namespace VLRender::GL
