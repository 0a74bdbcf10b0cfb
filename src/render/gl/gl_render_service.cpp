/*
 * Sets up and tears down the GL programs and textures, changes frame-wide GL state and runs work
 * queued for the GL thread. The GL type has to be set before init, which hands it to the programs
 * and then loads the sprite sheets into the texture service. Frames to be released go into the
 * mission queue and wait there until the pending missions are run.
 */
#include "render/gl/gl_render_service.h"

#include "io/velorin_service.h"
#include "mission/frame_resource_mission.h"
#include "render/color.h"
#include "render/gl/program_service.h"
#include "render/gl/texture_service.h"

namespace VLRender::GL {

GLRenderService::GLRenderService()
    : m_programService(std::make_shared<ProgramService>()),
      m_textureService(std::make_shared<TextureService>()) {}

GLRenderService::~GLRenderService() {
    // Queued missions are dropped unexecuted: there is no GL context to run them on here.
    m_missionQueue.clear();
}

// Only stores the value: init reads it, so a change made afterwards does not reach programs that
// are already initialised.
bool GLRenderService::setGLType(int glType) {
    m_glType = glType;
    return true;
}

void GLRenderService::init() {
    // Resolves the GL entry points for the current context; the glGetString calls below and every
    // other GL call in this class depend on it.
    initializeOpenGLFunctions();
    if (const auto logger = VLIO::VelorinService::instance().getRenderLogger()) {
        auto text = [this](GLenum name) {
            const auto* value = reinterpret_cast<const char*>(glGetString(name));
            // glGetString can return null, which must not reach a %s conversion.
            return value ? value : "";
        };
        logger->info("gl Context:vendor:%s renderer:%s version:%s\n", text(GL_VENDOR),
                     text(GL_RENDERER), text(GL_VERSION));
    }
    m_programService->init(m_glType);
    // Without a working texture service there is nowhere to load sheets into; the programs are
    // initialised by then and stay so.
    if (!m_textureService->init()) return;
    // A sheet that fails to load is skipped; the others still load.
    for (const RenderResource& resource : m_resources) m_textureService->loadSpriteSheet(resource);
}

void GLRenderService::releaseResources() {
    m_programService->releaseAll();
    m_textureService->releaseAll();
    m_multisampleTarget.release();
}

void GLRenderService::onContextLost(std::shared_ptr<Context> context) {
    m_textureService->resetAll(context);
}

void GLRenderService::onContextRestored(std::shared_ptr<Context>) {}

void GLRenderService::clear(const Color& color) {
    glClearColor(color.r(), color.g(), color.b(), color.a());
    glClear(GL_COLOR_BUFFER_BIT);
}

void GLRenderService::setViewport(int x, int y, int width, int height) {
    glViewport(x, y, width, height);
}

void GLRenderService::enableBlending() {
    glEnable(GL_BLEND);
    // Straight alpha: a source alpha of 0.25 gives a quarter of the new colour plus three quarters
    // of what is already there.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void GLRenderService::disableBlending() {
    glDisable(GL_BLEND);
}

void GLRenderService::runPendingMissions() {
    m_missionQueue.run();
}

void GLRenderService::postFrameRelease(std::shared_ptr<Media::Frame> frame) {
    // The mission carries the frame to the GL thread; nothing is released during this call.
    auto mission = std::make_shared<velorin::mission::frame_resource_mission>(
        velorin::mission::frame_resource_mission::kRelease);
    mission->set_target(std::move(frame));
    m_missionQueue.post(mission);
}

}  // namespace VLRender::GL
