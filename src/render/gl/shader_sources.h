#pragma once

#include <string>

namespace VLRender::GL {

// The programs share one shader text per stage; the GL type only changes the dialect (version
// line, precision, in/out keywords and the fragment output).
enum class ShaderProgramKind {
    ColoredTriangle,
    BorderedRectangle,
    TexturedRectangle,
    YUVTexturedRectangle,
    GRAYTexturedRectangle,
    // Strips whose vertices carry their colour: many finished strokes in one draw.
    InkStrip
};

std::string vertexShaderSource(ShaderProgramKind kind, int glType);
std::string fragmentShaderSource(ShaderProgramKind kind, int glType);

}  // namespace VLRender::GL
