/*
 * Builds a fixed-height strip out of three command bars that the constructor creates empty, and
 * paints the strip's own background and bottom line from its style sheet.
 */
#include "widget/meettoolbar.h"

#include "widget/commandbar.h"
#include "widget/fitting_row.h"
#include "widget/styled_widget.h"

#include <QHBoxLayout>

namespace mardusk::velorin::widget {

namespace {

constexpr int kSideMargin = 20;

}  // namespace

MeetToolBar::MeetToolBar(QWidget* parent)
    : QWidget(parent),
      m_left(new CommandBar(this)),
      m_middle(new CommandBar(this)),
      m_right(new CommandBar(this)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setObjectName(QStringLiteral("MeetToolBar"));
    // The selector names the object, so the background and border stay on the strip and do not
    // spread to the buttons inside it. It has to match the object name set above.
    setStyleSheet(QStringLiteral(
        "QWidget#MeetToolBar{background-color:rgb(255,255,252);border-color:rgb(204,204,204);"
        "border-bottom-style:solid;border-bottom-width:1px;}"));
    setFixedHeight(kHeight);
    auto* layout = new FittingGroups(this);
    layout->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    layout->setSpacing(0);
    layout->addWidget(m_left, 1, Qt::AlignLeft);
    layout->addWidget(m_middle, 2, Qt::AlignCenter);
    layout->addWidget(m_right, 1, Qt::AlignRight);
}

void MeetToolBar::paintEvent(QPaintEvent*) {
    paint_styled_background(this);
}

}  // namespace mardusk::velorin::widget
