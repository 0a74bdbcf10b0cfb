/*
 * Converts colours from bytes, packed words and text to floats. The setters end in setFloats,
 * which stores values as given without limiting them to 0..1.
 */
#include "render/color.h"

#include "core/number_text.h"

#include <array>

namespace VLRender {

namespace {

// The mask lets callers pass a shifted word that still holds higher bytes.
float component(unsigned value) {
    return static_cast<float>(value & 0xffu) / 255.0f;
}

}  // namespace

Color::Color(int r, int g, int b, int a) {
    setRGBA(r, g, b, a);
}

Color::Color(float r, float g, float b, float a) {
    setFloats(r, g, b, a);
}

void Color::setRGBA(int r, int g, int b, int a) {
    setFloats(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
              static_cast<float>(b) / 255.0f, static_cast<float>(a) / 255.0f);
}

void Color::setFloats(float r, float g, float b, float a) {
    m_rgba[0] = r;
    m_rgba[1] = g;
    m_rgba[2] = b;
    m_rgba[3] = a;
}

void Color::setPackedARGB(int value) {
    // Unsigned, so that the shifts bring in zeros when the top alpha bit makes the value negative.
    // 0x80FF0000 gives red 1 and alpha 128/255, about 0.5.
    const auto v = static_cast<unsigned>(value);
    setFloats(component(v >> 16), component(v >> 8), component(v), component(v >> 24));
}

void Color::setPackedRGB(int value) {
    const auto v = static_cast<unsigned>(value);
    setFloats(component(v >> 16), component(v >> 8), component(v), 1.0f);
}

void Color::setPackedRGBA(int value) {
    const auto v = static_cast<unsigned>(value);
    setFloats(component(v >> 24), component(v >> 16), component(v >> 8), component(v));
}

bool Color::fromString(const std::string& text) {
    std::array<unsigned, 4> argb{};
    if (!VLCore::readArgbText(text, argb)) return false;
    // The array holds alpha first, so index 0 goes last.
    setFloats(component(argb[1]), component(argb[2]), component(argb[3]), component(argb[0]));
    return true;
}

}  // namespace VLRender
