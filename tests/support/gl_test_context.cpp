#include "support/gl_test_context.h"

#include <QOpenGLFunctions>

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace VLTest {

namespace {

// The window system unloads the GL driver with its last context, before the leak checker runs;
// its leaks would then be attributed to whatever is mapped there instead of the driver, which
// the sanitizer suppressions name. Holding a reference keeps it mapped until exit.
void keepGLDriverLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD);
            return 0;
        },
        nullptr);
}

}  // namespace

GLTestContext::GLTestContext(bool openGLES, int width, int height)
    : m_width(width), m_height(height) {
    QSurfaceFormat format;
    format.setRenderableType(openGLES ? QSurfaceFormat::OpenGLES : QSurfaceFormat::OpenGL);
    if (openGLES) format.setVersion(2, 0);
    m_surface.setFormat(format);
    m_surface.create();
    m_context.setFormat(format);
    if (!m_context.create() || !m_context.makeCurrent(&m_surface)) return;
    keepGLDriverLoaded();
    m_fbo = std::make_unique<QOpenGLFramebufferObject>(width, height);
    m_valid = m_fbo->isValid() && m_fbo->bind();
}

GLTestContext::~GLTestContext() {
    if (m_context.makeCurrent(&m_surface)) {
        m_fbo.reset();
        m_context.doneCurrent();
    }
}

void GLTestContext::makeCurrent() {
    m_context.makeCurrent(&m_surface);
    if (m_fbo) m_fbo->bind();
}

void GLTestContext::doneCurrent() {
    m_context.doneCurrent();
}

std::array<uint8_t, 4> GLTestContext::pixel(int x, int y) {
    std::array<uint8_t, 4> rgba{};
    QOpenGLFunctions* gl = m_context.functions();
    gl->glFinish();
    gl->glReadPixels(x, m_height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

std::vector<uint8_t> GLTestContext::pixels() {
    std::vector<uint8_t> rgba(static_cast<size_t>(m_width * m_height * 4));
    QOpenGLFunctions* gl = m_context.functions();
    gl->glFinish();
    gl->glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

}  // namespace VLTest
