#pragma once

class QWidget;

namespace mardusk::velorin::widget {

// Draws the widget's style-sheet background: a plain QWidget subclass gets none otherwise.
// Called from the subclass's paint event.
void paint_styled_background(QWidget* widget);

}  // namespace mardusk::velorin::widget
