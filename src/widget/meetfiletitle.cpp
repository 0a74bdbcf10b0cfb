/*
 * Wraps one command bar in a strip of fixed height that stretches sideways; the background has an
 * alpha of 0, so its red never shows and whatever lies behind the strip stays visible.
 */
#include "widget/meetfiletitle.h"

#include "widget/commandbar.h"
#include "widget/styled_widget.h"

#include <QHBoxLayout>

namespace mardusk::velorin::widget {

MeetFileTitle::MeetFileTitle(QWidget* parent) : QWidget(parent), m_bar(new CommandBar(nullptr)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
    setStyleSheet(QStringLiteral("background-color:rgba(255,0,0,0)"));
    auto* layout = new QHBoxLayout;
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar, 4);
    setLayout(layout);
}

void MeetFileTitle::paintEvent(QPaintEvent*) {
    paint_styled_background(this);
}

}  // namespace mardusk::velorin::widget
