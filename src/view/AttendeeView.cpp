#include "view/AttendeeView.h"

namespace mardusk::velorin::view {

// The attendee is not kept yet: the view has nothing to show of it.
AttendeeView::AttendeeView(QSharedPointer<QObject>, QWidget* parent) : QWidget(parent) {}

}  // namespace mardusk::velorin::view
