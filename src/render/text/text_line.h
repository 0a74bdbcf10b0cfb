#pragma once

#include <string>

namespace VLRender::Text {

// One line of text to rasterise, with its size in pixels and the gap to the next line when it
// wraps.
class TextLine {
public:
    static constexpr int kDefaultFontSize = 40;
    static constexpr int kDefaultLineSpacing = 10;

    const std::string& getText() const { return m_text; }
    void setText(const std::string& text) { m_text = text; }
    int getFontSize() const { return m_fontSize; }
    void setFontSize(int size) { m_fontSize = size; }
    int getLineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(int spacing) { m_lineSpacing = spacing; }

private:
    std::string m_text;
    int m_fontSize = kDefaultFontSize;
    int m_lineSpacing = kDefaultLineSpacing;
};

}  // namespace VLRender::Text
