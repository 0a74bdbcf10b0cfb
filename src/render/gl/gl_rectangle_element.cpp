/*
 * Passes bounds, colours and border width straight on to a shared drawing model as they are set,
 * so that a draw only has to combine two transforms. The element keeps its own copies of the
 * colours and width, and the model holds what is actually drawn.
 */
#include "render/gl/gl_rectangle_element.h"

#include "render/element_kind.h"
#include "render/gl/model/bordered_rectangle_model.h"

namespace VLRender::GL {

GLRectangleElement::GLRectangleElement(std::shared_ptr<Context> context)
    : VisualElement(context), m_model(std::make_shared<Model::BorderedRectangleModel>()) {
    m_model->setContext(context);
}

GLRectangleElement::~GLRectangleElement() {
    // The model is handed out as a shared pointer, so its release is requested explicitly instead
    // of depending on who drops the last reference.
    m_model->requestRelease();
}

int GLRectangleElement::getType() const {
    return static_cast<int>(ElementKind::Rectangle);
}

void GLRectangleElement::setBounds(const VLCore::Rect& bounds) {
    VisualElement::setBounds(bounds);
    m_model->setRect(bounds);
}

void GLRectangleElement::draw(const Transform& world) {
    m_model->draw(world.composedWith(getLocalTransform()));
}

void GLRectangleElement::setBorderColor(const Color& color) {
    m_borderColor = color;
    m_model->setBorderColor(color.r(), color.g(), color.b(), color.a());
}

void GLRectangleElement::setRectColor(const Color& color) {
    m_rectColor = color;
    m_model->setRectColor(color.r(), color.g(), color.b(), color.a());
}

void GLRectangleElement::setLineWidth(float width) {
    m_lineWidth = width;
    m_model->setLineWidth(width);
}

}  // namespace VLRender::GL
