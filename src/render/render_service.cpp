/*
 * Holds what render back ends share: the resource list, the clock's start tick and empty defaults
 * for the context, clear and viewport calls.
 */
#include "render/render_service.h"

#include "core/clock.h"

namespace VLRender {

// Pure virtual, yet derived destructors call it, so it needs a body.
RenderService::~RenderService() = default;

int RenderService::addRenderResource(const RenderResource& resource) {
    m_resources.push_back(resource);
    return static_cast<int>(m_resources.size());
}

void RenderService::resetClock() {
    m_startTime = VLCore::nowTicks();
}

void RenderService::onContextLost(std::shared_ptr<Context>) {}

void RenderService::onContextRestored(std::shared_ptr<Context>) {}

void RenderService::clear(const Color&) {}

void RenderService::setViewport(int, int, int, int) {}

}  // namespace VLRender
