/*
 * Holds the minutes service for the comments page and paints the background that a QWidget
 * subclass does not draw from its stylesheet by itself.
 */
#include "view/meeting_minutes_comments_view.h"

#include "widget/styled_widget.h"

namespace mardusk::velorin::view {

meeting_minutes_comments_view::meeting_minutes_comments_view(
    std::shared_ptr<service::meeting_minutes_service> service, QWidget* parent)
    : QWidget(parent), m_service(std::move(service)) {}

void meeting_minutes_comments_view::paintEvent(QPaintEvent*) {
    widget::paint_styled_background(this);
}

}  // namespace mardusk::velorin::view
