/*
 * Shows a line of text as a textured rectangle. setText drives the work: the context's text
 * service rasterises m_textLine, the frame's size becomes the bounds, and the frame goes to the
 * model that draw uses.
 */
#include "render/text/text_element.h"

#include "render/context.h"
#include "render/element_kind.h"
#include "render/gl/model/textured_rectangle_model.h"
#include "render/media/gl_rgba_frame.h"
#include "render/model_layer.h"
#include "render/text/base_text_service.h"
#include "render/text/text_line.h"

namespace VLRender {

TextElement::TextElement(std::shared_ptr<Context> context)
    : VisualElement(context),
      m_model(std::make_shared<GL::Model::TexturedRectangleModel>()),
      m_textLine(std::make_shared<Text::TextLine>()) {
    m_model->setFrameKind(GL::Model::TexturedRectangleModel::kRGBAFrame);
    m_model->setContext(context);
}

TextElement::~TextElement() {
    m_model->requestRelease();
}

int TextElement::getType() const {
    return static_cast<int>(ElementKind::Text);
}

void TextElement::setBounds(const VLCore::Rect& bounds) {
    m_textRect = bounds;
    VisualElement::setBounds(bounds);
    m_model->setRect(bounds);
}

void TextElement::draw(const Transform& world) {
    m_model->draw(world);
}

// Only stored here: the picture keeps its old size until the next setText renders the line again.
void TextElement::setFontSize(int size) {
    m_fontSize = size;
    m_textLine->setFontSize(size);
}

void TextElement::setFrame(std::shared_ptr<Media::Frame> frame) {
    m_frame = std::dynamic_pointer_cast<Media::GLFrame>(frame);
    m_model->setFrame(m_frame);
}

// Without a context, a service or a rendered frame, the bounds fall back to a default rectangle
// and the model gets a null frame, so the previous picture does not linger.
void TextElement::setText(const std::string& text) {
    m_text = text;
    m_textLine->setText(text);
    const auto service = m_context ? m_context->getTextService() : nullptr;
    std::shared_ptr<Media::GLRGBAFrame> frame = service ? service->renderText(m_textLine) : nullptr;
    setBounds(frame ? VLCore::Rect(0.0f, 0.0f, static_cast<float>(frame->getWidth()),
                                   static_cast<float>(frame->getHeight()))
                    : VLCore::Rect());
    if (ModelLayer* layer = getLayer()) layer->onElementInvalidated(this, false);
    setFrame(frame);
}

}  // namespace VLRender
