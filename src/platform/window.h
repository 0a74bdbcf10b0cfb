#pragma once

#include <QSize>

class QWidget;

namespace mardusk::velorin::util {

// Brings the window in front of every other and gives it the keyboard focus.
void bring_to_front(QWidget* window);
// Lets the user resize and maximise the window, or not: a window that is not resizable keeps
// its size, and becoming resizable again gives it back the limits it had before.
void set_window_resizable(QWidget* window, bool resizable);
// Resizes the window to the size wanted, but never beyond the available area of the screen that
// holds it: under a high scale factor a size in pixels outgrows a small screen.
void resize_within_screen(QWidget* window, QSize wanted);

}  // namespace mardusk::velorin::util
