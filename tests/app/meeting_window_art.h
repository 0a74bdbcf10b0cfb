#pragma once

#include <QtGlobal>

// The meeting window's pictures live in a resource file of the application library; a test
// executable must register them before building the window. Outside any namespace, as Qt asks.
inline void init_meeting_window_art() {
    Q_INIT_RESOURCE(meeting_window);
}
