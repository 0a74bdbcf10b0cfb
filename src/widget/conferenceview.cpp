/*
 * Hands the parent to QWidget, which deletes the view with it.
 */
#include "widget/conferenceview.h"

namespace mardusk::velorin::widget {

ConferenceView::ConferenceView(QWidget* parent) : QWidget(parent) {}

}  // namespace mardusk::velorin::widget
