/*
 * Gives the canvas static calls for rendering and input, and the receive thread one for remote
 * actions. The calls keep no state: they look up the channel board, the render context or the data
 * hub each time, and do nothing or report failure when it is absent. A renderer is made in two
 * steps, createRenderer and then initializeRenderer. A remote action takes another path than local
 * input, through the hub's remote input chain instead of the board.
 */
#include "io/velorin_render_interface.h"

#include "core/action/sample_limit.h"
#include "core/hub/channel_board.h"
#include "core/hub/data_hub.h"
#include "core/pipeline/string_data.h"
#include "io/velorin_service.h"
#include "render/context.h"
#include "render/render_service.h"
#include "render/scene/main_screen.h"

#include <exception>

namespace VLIO {
namespace {

// The render request of the facade's own calls (a resize, the application asking).
constexpr int kFacadeRenderRequest = 1;

// Null both without a context and when the context has no render service, so callers need a single
// check. The returned pointer keeps the service alive while they use it.
std::shared_ptr<VLRender::RenderService> renderService() {
    const auto context = VelorinService::instance().getRenderContext();
    return context ? context->getRenderService() : nullptr;
}

}  // namespace

VelorinRenderInterface& VelorinRenderInterface::instance() {
    static VelorinRenderInterface facade;
    return facade;
}

void VelorinRenderInterface::createRenderer(int glType) {
    VelorinService::instance().createRenderer(glType);
}

// Returns 0 until createRenderer has produced a context with a render service.
int VelorinRenderInterface::initializeRenderer() {
    const auto service = renderService();
    if (!service) return 0;
    service->init();
    return 1;
}

bool VelorinRenderInterface::createScreen(int type, const char* name, int width, int height) {
    return VelorinService::instance().createScreen(type, name ? name : "", width, height);
}

bool VelorinRenderInterface::render(const char* name) {
    const auto board = VLCore::getChannelBoard();
    if (!board) return false;
    // The commands run before the frame is drawn, so that what they change shows in this same
    // paint. They and the missions run even when no screen has the name; just the last step
    // depends on it.
    board->executeUICommands();
    if (const auto service = renderService()) service->runPendingMissions();
    return board->renderScreen(name ? name : "");
}

bool VelorinRenderInterface::needsRefresh(const std::string& name) {
    const auto board = VLCore::getChannelBoard();
    const auto screen = board ? board->findScreen(name) : nullptr;
    return screen && screen->needsRender();
}

// The render request goes out even when there is no board or no screen of that name.
void VelorinRenderInterface::resize(const std::string& name, int width, int height) {
    if (const auto board = VLCore::getChannelBoard()) board->resizeScreen(name, width, height);
    requestRender();
}

bool VelorinRenderInterface::handleInput(const char* name, int source, int event, int id, float x,
                                         float y, float pressure, int time, double delta) {
    // Every sample passes here: the board is used, not kept.
    const auto& board = VelorinService::instance().getChannelBoard();
    // Without a board the sample is dropped and reported as false.
    return board &&
           board->dispatchInput(name ? name : "", source, event, id, x, y, pressure, time, delta);
}

void VelorinRenderInterface::clearScreens() {
    if (const auto board = VLCore::getChannelBoard()) board->clearScreens();
}

void VelorinRenderInterface::releaseScreen(const char* name) {
    const auto board = VLCore::getChannelBoard();
    if (!board) return;
    board->releaseScreen(name ? name : "");
    board->setWidgetHandlesEnabled(true);
}

// The missions run first because renderService() finds them through the context, which the service
// gives up in releaseRenderer. Afterwards this facade could no longer reach them.
bool VelorinRenderInterface::releaseRenderer() {
    if (const auto service = renderService()) service->runPendingMissions();
    VelorinService::instance().releaseRenderer();
    return true;
}

void VelorinRenderInterface::requestRender() {
    if (const auto context = VelorinService::instance().getRenderContext())
        context->requestRender(kFacadeRenderRequest);
}

void VelorinRenderInterface::setScrollMargin(float margin) {
    if (const auto board = VLCore::getChannelBoard()) board->setScrollMargin(margin);
}

void VelorinRenderInterface::setMirrored(bool mirrored) {
    const auto board = VLCore::getChannelBoard();
    if (const auto screen = board ? board->getMainScreen() : nullptr) screen->setMirrored(mirrored);
}

void VelorinRenderInterface::setRenderMode(int mode) {
    if (const auto context = VelorinService::instance().getRenderContext())
        context->setRenderMode(mode);
}

// The callback belongs to the current context. createRenderer makes a fresh context and copies no
// callback or render mode to it, so both are set again after each createRenderer.
void VelorinRenderInterface::setRenderCallback(std::function<void()> callback) {
    if (const auto context = VelorinService::instance().getRenderContext())
        context->setRenderCallback(std::move(callback));
}

void VelorinRenderInterface::setScreenMode(const std::string& name, int mode) {
    if (const auto board = VLCore::getChannelBoard()) board->setScreenMode(name, mode);
}

void VelorinRenderInterface::setAssistantScreenSize(int width, int height) {
    if (const auto board = VLCore::getChannelBoard()) board->setAssistantScreenSize(width, height);
}

bool VelorinRenderInterface::dispatchRemoteAction(const char* text) {
    const VLCore::DataHub* hub = VLCore::DataHub::instance();
    const auto chain = hub ? hub->getRemoteInputChain() : nullptr;
    const auto first = chain ? chain->first() : nullptr;
    if (!first || !text) return false;
    VLCore::StringData data;
    data.setTextRef(text);
    try {
        // The check stands inside the try so that its refusal is logged and dropped in the same
        // way as a failure within the chain.
        VLCore::checkReceivedSamples(text);
        return first->process(&data);
    } catch (const std::exception& error) {
        // The hub needs no null check here, since the chain's first element could only be found
        // through it.
        if (const auto logger = hub->getLogger())
            logger->rejected("remote action", "remote action dropped: %s\n", error.what());
        return false;
    }
}

}  // namespace VLIO
