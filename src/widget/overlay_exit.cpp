/*
 * Sizes an overlay's card, takes a picture of the widget beneath it, and filters the overlay's
 * events so that Escape calls the given closing function.
 */
#include "widget/overlay_exit.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace mardusk::velorin::widget {

QSize fitted_card_size(QSize wanted, QSize room) {
    // A room narrower than two margins makes this negative, so the next line raises it to zero. A
    // card wanted at 400x300 in a room of 300x500 leaves 260x460 free and becomes 260x300.
    const QSize free = room - QSize(2 * kOverlayMargin, 2 * kOverlayMargin);
    return wanted.boundedTo(free.expandedTo(QSize(0, 0)));
}

QWidget* covered_picture(QWidget* covered) {
    auto* picture = new QLabel;
    picture->setPixmap(covered->grab());
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The overlay's size is the covered widget's: the picture asks for no room of its own.
    picture->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    return picture;
}

escape_closes::escape_closes(QWidget* widget, std::function<void()> close)
    : QObject(widget), m_widget(widget), m_close(std::move(close)) {
    widget->setFocusPolicy(std::max(widget->focusPolicy(), Qt::ClickFocus));
    widget->installEventFilter(this);
    // A widget already on screen has had its Show event before the filter was installed, so it
    // takes the focus here.
    if (widget->isVisible()) widget->setFocus();
}

bool escape_closes::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_widget) return false;
    if (event->type() == QEvent::Show) {
        m_widget->setFocus();
    } else if (event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_close();
        return true;
    }
    return false;
}

}  // namespace mardusk::velorin::widget
