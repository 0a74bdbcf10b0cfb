#include "platform/window.h"

#include <QScreen>
#include <QWidget>

namespace mardusk::velorin::util {

void bring_to_front(QWidget* window) {
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->raise();
    window->activateWindow();
    window->setFocus();
}

void set_window_resizable(QWidget* window, bool resizable) {
    if (resizable) {
        window->setMinimumSize(0, 0);
        window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        window->setFixedSize(window->size());
    }
    window->setWindowFlag(Qt::WindowMaximizeButtonHint, resizable);
}

void resize_within_screen(QWidget* window, QSize wanted) {
    if (const QScreen* screen = window->screen())
        wanted = wanted.boundedTo(screen->availableGeometry().size());
    window->resize(wanted);
}

}  // namespace mardusk::velorin::util
