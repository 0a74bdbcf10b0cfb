/*
 * Draws the current video frame through a textured rectangle model, and draws nothing while there
 * is no GL frame, context or render service.
 */
#include "render/gl/gl_video_element.h"

#include "render/context.h"
#include "render/gl/model/textured_rectangle_model.h"
#include "render/media/gl_frame.h"
#include "render/render_service.h"

namespace VLRender::GL {

GLVideoElement::GLVideoElement(std::shared_ptr<Context> context)
    : VideoElement(context), m_model(std::make_shared<Model::TexturedRectangleModel>()) {
    m_model->setContext(context);
}

GLVideoElement::~GLVideoElement() {
    m_model->requestRelease();
}

void GLVideoElement::setBounds(const VLCore::Rect& bounds) {
    VideoElement::setBounds(bounds);
    m_model->setRect(bounds);
}

void GLVideoElement::setFrame(std::shared_ptr<Media::Frame> frame) {
    // The cast gives null for a null frame or one of another class; the model is then given null
    // too, and draw returns early.
    m_frame = std::dynamic_pointer_cast<Media::GLFrame>(frame);
    m_model->setFrame(m_frame);
}

void GLVideoElement::draw(const Transform& world) {
    if (!m_frame || !m_context) return;
    const auto service = m_context->getRenderService();
    if (!service) return;
    service->disableBlending();
    if (m_frame->getFormat() == Media::Frame::kI420)
        m_model->setFrameKind(Model::TexturedRectangleModel::kI420Frame);
    m_model->draw(world);
    // Blending is switched on whatever its state was before, so elements drawn next can count on
    // it.
    service->enableBlending();
}

}  // namespace VLRender::GL
