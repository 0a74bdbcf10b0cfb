/*
 * Shows the conference renderer's picture in an OpenGL widget. The renderer is taken from the
 * conference at construction; Qt's GL callbacks set it up and draw it, and a timer running only
 * between show and hide asks for the repaints. Mouse presses go to the same renderer, and
 * minimising is announced through the conference notices.
 */
#include "conference/video_main_window.h"

#include "conference/conference_notices.h"
#include "conference/conference_renderer.h"
#include "conference/conference_service.h"
#include "render/context.h"
#include "service/mediaboardsvc.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

namespace velorin::conference {

// The renderer is fetched once and used without a check afterwards, so the conference must already
// have it when the window is made.
VideoMainWindow::VideoMainWindow(conference_service* conference)
    : QOpenGLWidget(nullptr),
      m_renderer((conference ? conference
                             : &mardusk::velorin::service::mediaboardsvc::instance()->conference())
                     ->get_renderer()),
      m_frameTimer(new QTimer(this)) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setMinimumHeight(screen->geometry().height());
    m_frameTimer->setInterval(kFrameIntervalMs);
    connect(m_frameTimer, &QTimer::timeout, this, &VideoMainWindow::timer_timeout);
    // sizePolicy() returns a copy, so the changes count only once it is set back.
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    policy.setHorizontalStretch(1);
    setSizePolicy(policy);
}

void VideoMainWindow::timer_timeout() {
    // Paints within this call, where update() would only queue a paint.
    repaint();
}

void VideoMainWindow::initializeGL() {
    // Needs a current context, which Qt guarantees inside initializeGL.
    initializeOpenGLFunctions();
    const qreal ratio = devicePixelRatioF();
    // The window draws in the dialect of the context Qt gave it.
    const int glType =
        context()->isOpenGLES() ? VLRender::Context::kOpenGLES2 : VLRender::Context::kDesktopGL;
    // Qt sizes are device-independent: a width of 800 at a ratio of 1.5 is 1200 framebuffer
    // pixels.
    m_renderer->init_gl(glType, static_cast<int>(width() * ratio),
                        static_cast<int>(height() * ratio));
}

void VideoMainWindow::paintGL() {
    m_renderer->render();
}

void VideoMainWindow::mousePressEvent(QMouseEvent* event) {
    // Widget pixels, as the screen was laid out in.
    m_renderer->click(event->x(), event->y());
}

void VideoMainWindow::showEvent(QShowEvent* event) {
    QOpenGLWidget::showEvent(event);
    m_frameTimer->start();
    m_renderer->set_running();
}

void VideoMainWindow::hideEvent(QHideEvent* event) {
    QOpenGLWidget::hideEvent(event);
    m_frameTimer->stop();
    m_renderer->stop();
}

void VideoMainWindow::changeEvent(QEvent* event) {
    QOpenGLWidget::changeEvent(event);
    // The same event comes for maximising and restoring, so the state itself must be asked.
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        emit conference_notices::instance()->video_window_minimized();
}

}  // namespace velorin::conference
