#pragma once

#include <string>

namespace VLRender {

// Colours of clears, strokes, fills and borders, as the four floats GL takes (r, g, b, a in 0..1).
class Color {
public:
    Color() = default;
    Color(int r, int g, int b, int a);
    Color(float r, float g, float b, float a);

    void setRGBA(int r, int g, int b, int a);
    void setFloats(float r, float g, float b, float a);
    void setPackedARGB(int value);
    void setPackedRGB(int value);
    void setPackedRGBA(int value);

    // Reads "#AARRGGBB" (hex digits of either case); leaves the colour unchanged and answers
    // false unless all four components were read.
    bool fromString(const std::string& text);

    const float* data() const { return m_rgba; }
    float r() const { return m_rgba[0]; }
    float g() const { return m_rgba[1]; }
    float b() const { return m_rgba[2]; }
    float a() const { return m_rgba[3]; }

private:
    float m_rgba[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

}  // namespace VLRender
