#pragma once

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace VLTest {

// A current GL context (OpenGL ES, or desktop OpenGL) rendering into an FBO whose pixels the
// test reads back, addressed like the engine's surface: origin top-left, y down.
class GLTestContext {
public:
    GLTestContext(bool openGLES, int width, int height);
    ~GLTestContext();
    GLTestContext(const GLTestContext&) = delete;
    GLTestContext& operator=(const GLTestContext&) = delete;

    bool isValid() const { return m_valid; }
    bool isOpenGLES() const { return m_context.isOpenGLES(); }
    QOpenGLContext& context() { return m_context; }
    void makeCurrent();
    void doneCurrent();
    // RGBA bytes of the pixel at (x, y) from the top-left.
    std::array<uint8_t, 4> pixel(int x, int y);
    // RGBA bytes of every pixel, bottom row first.
    std::vector<uint8_t> pixels();

private:
    QOffscreenSurface m_surface;
    QOpenGLContext m_context;
    std::unique_ptr<QOpenGLFramebufferObject> m_fbo;
    int m_width;
    int m_height;
    bool m_valid = false;
};

}  // namespace VLTest
