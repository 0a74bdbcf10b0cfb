/*
 * Draws the PE_Widget primitive through the widget's own style, with an option filled from its
 * present state, such as enabled or hovered.
 */
#include "widget/styled_widget.h"

#include <QPainter>
#include <QStyleOption>
#include <QWidget>

namespace mardusk::velorin::widget {

void paint_styled_background(QWidget* widget) {
    QStyleOption option;
    option.initFrom(widget);
    QPainter painter(widget);
    widget->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, widget);
}

}  // namespace mardusk::velorin::widget
