/*
 * Gives a widget an empty box layout whose direction is chosen once, at construction.
 */
#include "view/WidgetBar.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velorin::view::bar {

WidgetBar::WidgetBar(int orientation) : m_orientation(orientation) {
    if (orientation != 0)
        new QHBoxLayout(this);
    else
        new QVBoxLayout(this);
}

}  // namespace velorin::view::bar
