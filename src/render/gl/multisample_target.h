#pragma once

#include <QOpenGLExtraFunctions>

namespace VLRender::GL {

// Multisampled colour storage of a frame's size, for passes that draw into a texture with the
// frame's samples and resolve there. One serves every such pass of a context, since they run one
// after the other: it is made once rather than for each pass or each view, which costs the
// storage's size again and, with a software rasteriser, the time to zero and map it. Nothing
// stays in it between passes. GL thread only; release() deletes it with its context current.
class MultisampleTarget : protected QOpenGLExtraFunctions {
public:
    MultisampleTarget() = default;
    MultisampleTarget(const MultisampleTarget&) = delete;
    MultisampleTarget& operator=(const MultisampleTarget&) = delete;

    // The framebuffer of that size with exactly that many samples, made anew when either changed;
    // 0 when GL makes no such complete framebuffer. Leaves the framebuffer and renderbuffer
    // bindings changed when it makes one.
    GLuint framebuffer(int width, int height, int samples);
    void release();

private:
    GLuint m_renderbuffer = 0;
    GLuint m_framebuffer = 0;
    int m_width = 0;
    int m_height = 0;
    int m_samples = 0;
};

}  // namespace VLRender::GL
