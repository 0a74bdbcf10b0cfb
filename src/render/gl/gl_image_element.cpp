/*
 * Passes bounds and frames on to a textured rectangle model, which does the drawing. The element
 * keeps its own reference to the frame as well.
 */
#include "render/gl/gl_image_element.h"

#include "render/gl/model/textured_rectangle_model.h"
#include "render/media/gl_frame.h"

namespace VLRender::GL {

GLImageElement::GLImageElement(std::shared_ptr<Context> context)
    : ImageElement(context), m_model(std::make_shared<Model::TexturedRectangleModel>()) {
    m_model->setContext(context);
}

GLImageElement::~GLImageElement() {
    m_model->requestRelease();
}

void GLImageElement::setBounds(const VLCore::Rect& bounds) {
    ImageElement::setBounds(bounds);
    m_model->setRect(bounds);
}

void GLImageElement::draw(const Transform& world) {
    m_model->draw(world);
}

void GLImageElement::setFrame(std::shared_ptr<Media::Frame> frame) {
    m_frame = std::dynamic_pointer_cast<Media::GLFrame>(frame);
    // The kind is set before the frame, so that the two match when the model receives it. Without
    // a GL frame the last kind stays, and the null pointer is still passed on to the model.
    if (m_frame)
        m_model->setFrameKind(m_frame->getFormat() == Media::Frame::kLuminance
                                  ? Model::TexturedRectangleModel::kLuminanceFrame
                                  : Model::TexturedRectangleModel::kRGBAFrame);
    m_model->setFrame(m_frame);
}

}  // namespace VLRender::GL
