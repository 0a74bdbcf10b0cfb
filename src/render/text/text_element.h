#pragma once

#include "core/rect.h"
#include "render/color.h"
#include "render/visual_element.h"

#include <memory>
#include <string>

namespace VLRender {

namespace GL::Model {
class TexturedRectangleModel;
}
namespace Media {
class Frame;
class GLFrame;
}  // namespace Media
namespace Text {
class TextLine;
}

// A line of text rasterised by the context's text service and drawn as a picture the size of
// the rendered text.
class TextElement : public VisualElement {
public:
    explicit TextElement(std::shared_ptr<Context> context);
    ~TextElement() override;

    int getType() const override;
    void setBounds(const VLCore::Rect& bounds) override;
    void draw(const Transform& world) override;

    // Renders the text; the bounds become the rendered picture's size.
    void setText(const std::string& text);
    void setColor(const Color& color) { m_color = color; }
    void setFontSize(int size);
    // A frame that is not a GL frame counts as none.
    void setFrame(std::shared_ptr<Media::Frame> frame);

    const std::string& getText() const { return m_text; }
    std::shared_ptr<Media::GLFrame> getFrame() const { return m_frame; }

private:
    std::shared_ptr<GL::Model::TexturedRectangleModel> m_model;
    std::shared_ptr<Media::GLFrame> m_frame;
    std::string m_text;
    VLCore::Rect m_textRect;
    Color m_color;
    int m_fontSize = 0;
    std::shared_ptr<Text::TextLine> m_textLine;
};

}  // namespace VLRender
