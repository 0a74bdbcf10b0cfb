/*
 * Swallows mouse input over its area, turning a press into the pressed() signal.
 */
#include "widget/backdrop.h"

#include "widget/panel_style.h"

#include <QEvent>

namespace mardusk::velorin::widget {

backdrop::backdrop(QWidget* parent) : QFrame(parent) {
    setStyleSheet(kBackdropStyle);
}

// Returning true with the event still accepted keeps Qt from offering it to the parent widget.
bool backdrop::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            emit pressed();
            return true;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            return true;
        default:
            return QFrame::event(event);
    }
}

}  // namespace mardusk::velorin::widget
