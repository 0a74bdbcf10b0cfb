#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

namespace VLBench {

// Runs the event loop until the condition holds; false after the limit, far beyond what a loaded
// machine needs, so that a benchmark whose answer never comes fails instead of waiting forever.
template <typename Condition>
bool processEventsUntil(Condition done, int limitMs = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs) return false;
        QCoreApplication::processEvents();
    }
    return true;
}

}  // namespace VLBench
