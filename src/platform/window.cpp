#include "platform/window.h"

#include <QScreen>
#include <QVariant>
#include <QWidget>

namespace mardusk::velorin::util {

void bring_to_front(QWidget* window) {
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->raise();
    window->activateWindow();
    window->setFocus();
}

namespace {

// The limits a window had before it was frozen, kept on the window itself.
constexpr char kFreeMinimum[] = "velorin_free_minimum_size";
constexpr char kFreeMaximum[] = "velorin_free_maximum_size";

}  // namespace

void set_window_resizable(QWidget* window, bool resizable) {
    if (resizable) {
        // The window gets back the limits it had, a minimum size of its own included.
        const QVariant minimum = window->property(kFreeMinimum);
        const QVariant maximum = window->property(kFreeMaximum);
        if (minimum.isValid()) window->setMinimumSize(minimum.toSize());
        if (maximum.isValid()) window->setMaximumSize(maximum.toSize());
        window->setProperty(kFreeMinimum, QVariant());
        window->setProperty(kFreeMaximum, QVariant());
    } else {
        if (!window->property(kFreeMinimum).isValid()) {
            window->setProperty(kFreeMinimum, window->minimumSize());
            window->setProperty(kFreeMaximum, window->maximumSize());
        }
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
