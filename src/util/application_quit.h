#pragma once

namespace mardusk::velorin::util {

// The application's quit. The event loop still delivers what was queued before it ends (an entry's
// result, a window's next opening step, a first frame): from the moment the quit is asked for,
// none of that may start something that the services' end would then cut off or call into.
void quit_application();
// True from quit_application() until the quit is over: the application's aboutToQuit handled, by
// then the services stopped. An event loop run again afterwards (as a test does) starts anew.
bool quit_begun();

}  // namespace mardusk::velorin::util
