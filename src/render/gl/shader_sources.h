#pragma once

#include <string>

namespace VLRender::GL {

// The five programs share one shader text per stage; the GL type only changes the dialect
// (version line, precision, in/out keywords and the fragment output).
enum class ShaderProgramKind {
    ColoredTriangle,
    BorderedRectangle,
    TexturedRectangle,
    YUVTexturedRectangle,
    GRAYTexturedRectangle
};

std::string vertexShaderSource(ShaderProgramKind kind, int glType);
std::string fragmentShaderSource(ShaderProgramKind kind, int glType);

}  // namespace VLRender::GL
