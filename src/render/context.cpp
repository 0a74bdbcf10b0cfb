/*
 * Ties the render service, the text service and picture decoding together and passes on requests
 * for frames. Construction sets up the picture budget and queue, init makes the two services, and
 * start readies the text service, so init has to come before start.
 */
#include "render/context.h"

#include "io/velorin_service.h"
#include "render/gl/gl_render_service.h"
#include "render/media/picture_budget.h"
#include "render/media/picture_decode_queue.h"
#include "render/text/free_type_text_service.h"

namespace VLRender {

namespace {

// The reason of a render request for a picture delivered.
constexpr int kPictureDelivered = 1;

}  // namespace

Context::Context()
    : m_pictureBudget(std::make_unique<Media::PictureBudget>()),
      m_pictureQueue(std::make_unique<Media::PictureDecodeQueue>(
          *m_pictureBudget, [this] { requestRender(kPictureDelivered); })) {}

Context::~Context() {
    // Ends the queue while the members that its delivery callback uses still exist.
    m_pictureQueue.reset();
}

bool Context::init(int glType) {
    // The cast turns a negative type into a large number, so one comparison rejects both ends.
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
    if (m_renderMode != kOnDemand) return;
    // Held while the callback runs, which is how setRenderCallback waits for a running one. A
    // callback must therefore call neither of these two methods, as std::mutex is not recursive.
    std::lock_guard<std::mutex> hold(m_callbackLock);
    if (m_renderCallback) m_renderCallback();
}

void Context::setRenderCallback(std::function<void()> callback) {
    std::lock_guard<std::mutex> hold(m_callbackLock);
    m_renderCallback = std::move(callback);
}

}  // namespace VLRender
