/*
 * Paints a rounded green row of at most 310 by 40 pixels, keeps its text for subclasses and hands
 * painting to a helper that draws the style sheet's background.
 */
#include "view/notification_item_base.h"

#include "widget/styled_widget.h"

namespace mardusk::velorin::view {

notification_item_base::notification_item_base(QString text, QWidget* parent)
    : QWidget(parent), m_text(std::move(text)) {
    setMaximumSize(kWidth, kHeight);
    setStyleSheet(
        "QWidget { border: none; border-radius: 5px; "
        "background-color: rgb(79,193,176); color: white; }");
}

void notification_item_base::paintEvent(QPaintEvent*) {
    widget::paint_styled_background(this);
}

}  // namespace mardusk::velorin::view
