/*
 * Drags a widget by mouse, adding the distance from the last global position, which does not shift
 * as the widget moves.
 */
#include "widget/vlwidgetmove.h"

#include <QMouseEvent>

VLWidgetMove::VLWidgetMove(QWidget* parent) : QWidget(parent) {}

void VLWidgetMove::mousePressEvent(QMouseEvent* event) {
    m_last_x = event->globalX();
    m_last_y = event->globalY();
}

void VLWidgetMove::mouseMoveEvent(QMouseEvent* event) {
    move(x() + event->globalX() - m_last_x, y() + event->globalY() - m_last_y);
    m_last_x = event->globalX();
    m_last_y = event->globalY();
}
