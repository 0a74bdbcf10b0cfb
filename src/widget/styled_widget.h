#pragma once

class QWidget;

namespace mardusk::velorin::widget {

// Paints the widget's style-sheet background, as a plain QWidget subclass does not by itself.
void paint_styled_background(QWidget* widget);

}  // namespace mardusk::velorin::widget
