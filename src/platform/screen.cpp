/*
 * Derives a scale for each axis from Qt's logical dots per inch: 144 gives 1.5 and 96 gives 1.0.
 * Without a primary screen the scale is 1.0.
 */
#include "platform/screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace mardusk::velorin::util {

namespace {

constexpr float kStandardDpi = 96.0f;

}  // namespace

float screen_scale_x() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<float>(screen->logicalDotsPerInchX()) / kStandardDpi : 1.0f;
}

float screen_scale_y() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<float>(screen->logicalDotsPerInchY()) / kStandardDpi : 1.0f;
}

}  // namespace mardusk::velorin::util
