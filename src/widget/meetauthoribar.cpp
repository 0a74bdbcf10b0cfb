/*
 * Lays three command bars in a row: an empty one at the left, the speaking bar in the middle and
 * the panel bar at the right. The bars start without buttons and are filled through the accessors.
 * The blue style is a function of its own so that another bar can use the same one.
 */
#include "widget/meetauthoribar.h"

#include "widget/commandbar.h"
#include "widget/fitting_row.h"
#include "widget/styled_widget.h"

#include <QHBoxLayout>

namespace mardusk::velorin::widget {

QString permission_bar_style() {
    return QStringLiteral(
        "QWidget#MeetToolBar{background-color:rgb(196,227,251);border-color:rgb(204,204,204);"
        "border-bottom-style:solid;border-bottom-width:1px;}");
}

MeetAuthoriBar::MeetAuthoriBar(QWidget* parent)
    : QWidget(parent),
      m_empty(new CommandBar(nullptr)),
      m_speaking(new CommandBar(nullptr)),
      m_panel(new CommandBar(nullptr)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The style's selector matches this object name; under another name the bar would lose its
    // blue background and bottom line.
    setObjectName(QStringLiteral("MeetToolBar"));
    setStyleSheet(permission_bar_style());
    setFixedHeight(kHeight);
    auto* layout = new FittingGroups;
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, kRightMargin, 0);
    // The empty bar has the same stretch as the panel bar, 1 : 4 : 1, as a counterweight that
    // keeps the speaking bar near the middle.
    layout->addWidget(m_empty, 1, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(m_speaking, 4, Qt::AlignHCenter | Qt::AlignVCenter);
    layout->addWidget(m_panel, 1, Qt::AlignRight | Qt::AlignVCenter);
    setLayout(layout);
}

void MeetAuthoriBar::paintEvent(QPaintEvent*) {
    paint_styled_background(this);
}

}  // namespace mardusk::velorin::widget
