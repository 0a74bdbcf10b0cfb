/*
 * Passes a frame to the render service found through the current render context; a null frame,
 * context or service makes the call do nothing.
 */
#include "render/media/frame_release.h"

#include "io/velorin_service.h"
#include "render/context.h"
#include "render/render_service.h"

namespace VLRender::Media {

void postFrameRelease(std::shared_ptr<Frame> frame) {
    if (!frame) return;
    const auto context = VLIO::VelorinService::instance().getRenderContext();
    if (const auto service = context ? context->getRenderService() : nullptr)
        service->postFrameRelease(std::move(frame));
}

}  // namespace VLRender::Media
