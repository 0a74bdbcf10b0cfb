/*
 * Builds the GLSL text for both stages of each program by joining strings. The two public
 * functions pick a Dialect, the table of words that differ between desktop GL, ES 2 and ES 3, and
 * append pieces in the order GLSL needs: header, declarations, then main. The stages must agree
 * with each other, because textCoord and inkColor are matched by name when the program links, and
 * names such as vPosition and mVPMatrix are looked up again by the program classes. No state is
 * kept between calls.
 */
#include "render/gl/shader_sources.h"

namespace VLRender::GL {

namespace {

// Each declaration string carries its own semicolon and newline, so it can be appended as it
// stands. The tables below are filled by position, so a field added or moved here must be added or
// moved in all three.
struct Dialect {
    const char* header;
    const char* positionInput;
    const char* texturePositionInput;
    const char* varyingOut;
    const char* varyingIn;
    const char* fragmentOutput;  // declaration, empty where gl_FragColor is built in
    const char* fragColor;
    // Name of the lookup function: texture2D in the older dialects, texture in GLSL ES 3.00.
    const char* sample;
    // Includes its trailing space, since it is put straight before a type name; only the YUV
    // shader's local uses it.
    const char* highp;
};

// Type 0 gives desktop, 2 gives ES 3, and any other value, 1 included, falls back to ES 2. The
// tables are function statics, so the returned reference stays valid after the call.
const Dialect& dialect(int glType) {
    // Without a version line a desktop compiler takes the text as GLSL 1.10, which has attribute,
    // varying and gl_FragColor but no precision statement, hence the empty header and highp.
    static const Dialect desktop{"",
                                 "attribute vec2 vPosition;\n",
                                 "attribute vec2 vTexturePosition;\n",
                                 "varying vec2 textCoord;\n",
                                 "varying vec2 textCoord;\n",
                                 "",
                                 "gl_FragColor",
                                 "texture2D",
                                 ""};
    // GLSL ES 1.00 sets no default float precision for fragment shaders, so without this header
    // their float variables would not compile.
    static const Dialect es2{"precision highp float;\n",
                             "attribute vec2 vPosition;\n",
                             "attribute vec2 vTexturePosition;\n",
                             "varying vec2 textCoord;\n",
                             "varying vec2 textCoord;\n",
                             "",
                             "gl_FragColor",
                             "texture2D",
                             "highp "};
    // The version line must precede everything else in the source, which is why the header always
    // goes in first. gl_FragColor does not exist in this version, so the dialect declares an
    // output of its own.
    static const Dialect es3{"#version 300 es\nprecision highp float;\n",
                             "layout(location = 0) in vec2 vPosition;\n",
                             "layout(location = 1) in vec2 vTexturePosition;\n",
                             "out vec2 textCoord;\n",
                             "in vec2 textCoord;\n",
                             "out vec4 fragColor;\n",
                             "fragColor",
                             "texture",
                             "highp "};
    switch (glType) {
        case 0:
            return desktop;
        case 2:
            return es3;
        default:
            return es2;
    }
}

// The ink strip's colour: an attribute at location 1 passed on to the fragment shader.
std::string inkColorDeclarations(int glType, bool vertexShader) {
    // In ES 3 vColor takes location 1, the same as vTexturePosition. They cannot clash, because a
    // vertex shader declares one or the other.
    const bool es3 = glType == 2;
    if (!vertexShader) return es3 ? "in vec4 inkColor;\n" : "varying vec4 inkColor;\n";
    return es3 ? "layout(location = 1) in vec4 vColor;\nout vec4 inkColor;\n"
               : "attribute vec4 vColor;\nvarying vec4 inkColor;\n";
}

}  // namespace

// Every kind places a 2D position at z 0 and multiplies it by mVPMatrix. Textured kinds also pass
// on texture coordinates, the ink strip passes on its colour, and the coloured triangle passes on
// nothing.
std::string vertexShaderSource(ShaderProgramKind kind, int glType) {
    const Dialect& d = dialect(glType);
    std::string s = d.header;
    s += "uniform mat4 mVPMatrix;\n";
    s += d.positionInput;
    const bool ink = kind == ShaderProgramKind::InkStrip;
    // Textured is the default, so a kind added to the enum gets texture coordinates unless it is
    // excluded here, and the fragment stage must make the same choice. BorderedRectangle counts as
    // textured because its shader finds the edge from textCoord.
    const bool textured = kind != ShaderProgramKind::ColoredTriangle && !ink;
    if (textured) {
        s += d.texturePositionInput;
        s += d.varyingOut;
    }
    if (ink) s += inkColorDeclarations(glType, true);
    s += "void main() {\n    gl_Position = mVPMatrix * vec4(vPosition, 0.0, 1.0);\n";
    if (textured) s += "    textCoord = vTexturePosition;\n";
    if (ink) s += "    inkColor = vColor;\n";
    s += "}\n";
    return s;
}

// Declares the input that matches the vertex stage's output, then the fragment output, then the
// kind's own uniforms and main.
std::string fragmentShaderSource(ShaderProgramKind kind, int glType) {
    const Dialect& d = dialect(glType);
    // Held as std::string because two plain character pointers cannot be joined with +.
    const std::string out = d.fragColor;
    const std::string sample = d.sample;
    std::string s = d.header;
    if (kind == ShaderProgramKind::InkStrip)
        s += inkColorDeclarations(glType, false);
    else if (kind != ShaderProgramKind::ColoredTriangle)
        s += d.varyingIn;
    s += d.fragmentOutput;
    switch (kind) {
        case ShaderProgramKind::ColoredTriangle:
            s += "uniform vec4 color;\nvoid main() {\n    " + out + " = color;\n}\n";
            break;
        case ShaderProgramKind::InkStrip:
            s += "void main() {\n    " + out + " = inkColor;\n}\n";
            break;
        case ShaderProgramKind::BorderedRectangle:
            // The edge is found in texture coordinates, so these must run from 0 to 1 across the
            // rectangle. With lineWidth 2 and rectWidth 100, minX is 0.02 and maxX 0.98: x 0.01 is
            // border, while x 0.5 is fill if y is inside too. The tests are strict, so a fragment
            // exactly on a limit gets the border colour.
            s += "uniform vec4 rectColor;\n"
                 "uniform vec4 borderColor;\n"
                 "uniform float lineWidth;\n"
                 "uniform float rectWidth;\n"
                 "uniform float rectHeight;\n"
                 "void main() {\n"
                 "    float minX = lineWidth / rectWidth;\n"
                 "    float maxX = 1.0 - minX;\n"
                 "    float minY = lineWidth / rectHeight;\n"
                 "    float maxY = 1.0 - minY;\n"
                 "    if (textCoord.x > minX && textCoord.x < maxX && textCoord.y > minY && "
                 "textCoord.y < maxY)\n"
                 "        " +
                 out +
                 " = rectColor;\n"
                 "    else\n"
                 "        " +
                 out +
                 " = borderColor;\n"
                 "}\n";
            break;
        case ShaderProgramKind::TexturedRectangle:
            s += "uniform sampler2D vTexture;\nvoid main() {\n    " + out + " = " + sample +
                 "(vTexture, textCoord);\n}\n";
            break;
        case ShaderProgramKind::GRAYTexturedRectangle:
            // On ES the sample is written whole, alpha included, so the result depends on how the
            // texture's format fills its channels; desktop forces alpha to 1.
            s += "uniform sampler2D vTexture;\nvoid main() {\n";
            // The desktop shader takes the grey from the red channel alone.
            if (glType == 0)
                s += "    vec4 c = " + sample + "(vTexture, textCoord);\n    " + out +
                     " = vec4(c.r, c.r, c.r, 1.0);\n}\n";
            else
                s += "    " + out + " = " + sample + "(vTexture, textCoord);\n}\n";
            break;
        // Each plane's value is read from the red channel. With U and V at 128/255 the offsets
        // make both zero and all three products give Y, a pure grey. With Y 128, U 128 and V 255,
        // red comes to about 0.502 + 1.402 * 0.498 = 1.2, which a fixed-point framebuffer clamps
        // to 1.
        case ShaderProgramKind::YUVTexturedRectangle:
            // Full-range BT.601: luma is used as sampled, chroma centred on 128.
            s += "uniform sampler2D SamplerY;\n"
                 "uniform sampler2D SamplerU;\n"
                 "uniform sampler2D SamplerV;\n"
                 "const vec3 delyuv = vec3(-0.0 / 255.0, -128.0 / 255.0, -128.0 / 255.0);\n"
                 "const vec3 matYUVRGB1 = vec3(1.0, 0.0, 1.402);\n"
                 "const vec3 matYUVRGB2 = vec3(1.0, -0.344, -0.714);\n"
                 "const vec3 matYUVRGB3 = vec3(1.0, 1.772, 0.0);\n"
                 "void main() {\n"
                 "    " +
                 std::string(d.highp) +
                 "vec3 yuv;\n"
                 "    yuv.x = " +
                 sample +
                 "(SamplerY, textCoord).r;\n"
                 "    yuv.y = " +
                 sample +
                 "(SamplerU, textCoord).r;\n"
                 "    yuv.z = " +
                 sample +
                 "(SamplerV, textCoord).r;\n"
                 "    yuv += delyuv;\n"
                 "    " +
                 out +
                 " = vec4(dot(yuv, matYUVRGB1), dot(yuv, matYUVRGB2), dot(yuv, matYUVRGB3), 1.0);\n"
                 "}\n";
            break;
    }
    return s;
}

}  // namespace VLRender::GL
