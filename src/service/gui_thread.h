#pragma once

#include <functional>

namespace mardusk::velorin::service {

// Runs the work on the GUI thread from the event loop; works posted from one thread run in the
// order they were posted.
void on_gui_thread(std::function<void()> work);

}  // namespace mardusk::velorin::service
