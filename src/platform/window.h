#pragma once

class QWidget;

namespace mardusk::velorin::util {

// Brings the window in front of every other and gives it the keyboard focus.
void bring_to_front(QWidget* window);
// Lets the user resize and maximise the window, or not.
void set_window_resizable(QWidget* window, bool resizable);

}  // namespace mardusk::velorin::util
