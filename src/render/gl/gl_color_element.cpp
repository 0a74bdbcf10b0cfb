/*
 * Mirrors the element's bounds and colour into a drawing model that owns the GL side, so each
 * setter updates both the base class and the model.
 */
#include "render/gl/gl_color_element.h"

#include "render/gl/model/colored_triangle_model.h"

namespace VLRender::GL {

GLColorElement::GLColorElement(std::shared_ptr<Context> context)
    : ColorElement(context), m_model(std::make_shared<Model::ColoredTriangleModel>()) {
    m_model->setContext(context);
    // The model gets the base class's initial colour, as setColor may not be called before
    // drawing.
    m_model->setColor(m_color);
}

GLColorElement::~GLColorElement() {
    m_model->requestRelease();
}

void GLColorElement::setBounds(const VLCore::Rect& bounds) {
    ColorElement::setBounds(bounds);
    m_model->setRect(bounds);
}

void GLColorElement::setColor(const Color& color) {
    ColorElement::setColor(color);
    m_model->setColor(color);
}

void GLColorElement::draw(const Transform& world) {
    m_model->draw(world);
}

}  // namespace VLRender::GL
