/*
 * Gives the widget its constructor, which only hands the parent on to QWidget.
 */
#include "menu/Navigation.h"

namespace mardusk::velorin::widget {

Navigation::Navigation(QWidget* parent) : QWidget(parent) {}

}  // namespace mardusk::velorin::widget
