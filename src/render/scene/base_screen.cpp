#include "render/scene/base_screen.h"

#include "core/config_pool.h"
#include "io/velorin_service.h"
#include "render/context.h"
#include "render/render_service.h"

#include <exception>

namespace VLRender {

BaseScreen::BaseScreen(int mode, std::string name) : m_name(std::move(name)), m_mode(mode) {
    if (const auto logService = VLIO::VelorinService::instance().getLogService())
        m_logger = logService->getLogger("render");
    const auto config = VLCore::ConfigPool::instance().get("LocalInputChain");
    if (!config) return;
    // A broken configuration file leaves the screen without input, not the canvas without a
    // screen.
    try {
        m_localInputChain.configure(*config);
    } catch (const std::exception& error) {
        if (m_logger) m_logger->warning("local input chain not built: %s\n", error.what());
    }
}

BaseScreen::~BaseScreen() = default;

bool BaseScreen::resize(int width, int height) {
    m_width = width;
    m_height = height;
    return true;
}

void BaseScreen::setClearColor(const float rgba[4]) {
    m_clearColor.setFloats(rgba[0], rgba[1], rgba[2], rgba[3]);
    clearSurface();
}

bool BaseScreen::clearSurface() {
    const auto service = m_context ? m_context->getRenderService() : nullptr;
    if (!service) return false;
    service->clear(m_clearColor);
    return true;
}

uint64_t BaseScreen::requestCount() const {
    return m_context ? m_context->getRenderRequestCount() : 0;
}

bool BaseScreen::needsRender() const {
    return m_lastRequestCount == 0 || requestCount() > m_lastRequestCount ||
           m_unchangedFrames < kRepeatedFrames;
}

void BaseScreen::resetFrameSkip() {
    m_lastRequestCount = 0;
    m_unchangedFrames = 0;
}

bool BaseScreen::admitFrame() {
    const uint64_t count = requestCount();
    if (m_lastRequestCount == 0 || count > m_lastRequestCount) {
        m_unchangedFrames = 0;
    } else if (m_unchangedFrames >= kRepeatedFrames) {
        return false;
    } else {
        ++m_unchangedFrames;
    }
    m_lastRequestCount = count;
    return true;
}

}  // namespace VLRender
