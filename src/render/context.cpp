#include "render/context.h"

#include "io/velorin_service.h"
#include "render/gl/gl_render_service.h"
#include "render/text/free_type_text_service.h"

namespace VLRender {

Context::~Context() = default;

bool Context::init(int glType) {
    if (static_cast<unsigned>(glType) > static_cast<unsigned>(kOpenGLES3)) return false;
    m_glType = glType;
    m_renderService = std::make_shared<GL::GLRenderService>();
    m_textService = std::make_shared<Text::FreeTypeTextService>();
    return m_renderService->setGLType(glType);
}

bool Context::start() {
    if (const auto logService = VLIO::VelorinService::instance().getLogService())
        m_logger = logService->getLogger("renderer");
    if (m_textService) m_textService->init();
    return true;
}

bool Context::releaseResources() {
    if (m_renderService) m_renderService->releaseResources();
    return true;
}

void Context::requestRender(int) {
    ++m_renderRequests;
    if (m_renderMode == kOnDemand) m_renderCallback();
}

}  // namespace VLRender
