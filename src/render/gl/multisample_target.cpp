/*
 * Keeps one multisampled colour framebuffer and hands it out again while size and sample count
 * stay the same, replacing it when one of them changes. Calls need a current GL context. A newly
 * made framebuffer is left bound, but a reused one is returned without binding it.
 */
#include "render/gl/multisample_target.h"

namespace VLRender::GL {

GLuint MultisampleTarget::framebuffer(int width, int height, int samples) {
    if (m_framebuffer && width == m_width && height == m_height && samples == m_samples)
        return m_framebuffer;
    release();
    initializeOpenGLFunctions();
    glGenRenderbuffers(1, &m_renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, m_renderbuffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              m_renderbuffer);
    GLint made = 0;
    // GL_SAMPLES describes the bound framebuffer, so it is read after the bind. GL may allocate
    // more samples than requested: 8 for a request of 4 is refused below.
    glGetIntegerv(GL_SAMPLES, &made);
    // Another number of samples would put the edges' samples elsewhere than the frame's.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE || made != samples) {
        // Forgets the failed target, so the next call tries again.
        release();
        return 0;
    }
    m_width = width;
    m_height = height;
    m_samples = samples;
    return m_framebuffer;
}

void MultisampleTarget::release() {
    if (!m_framebuffer && !m_renderbuffer) return;
    initializeOpenGLFunctions();
    glDeleteFramebuffers(1, &m_framebuffer);
    glDeleteRenderbuffers(1, &m_renderbuffer);
    m_framebuffer = m_renderbuffer = 0;
    m_width = m_height = m_samples = 0;
}

}  // namespace VLRender::GL
