#pragma once

namespace mardusk::velorin::app {

// Debug and information output of Qt's default category (what widgets and services print while
// they work) goes to the application log at debug level instead of the console; the engine's own
// console log, warnings and errors go on as before.
void route_debug_output();

}  // namespace mardusk::velorin::app
