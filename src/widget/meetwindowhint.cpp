/*
 * Lays out a fixed-height grey strip, handing its two command bars and the topic between them to a
 * horizontal layout that makes them its children.
 */
#include "widget/meetwindowhint.h"

#include "widget/commandbar.h"
#include "widget/meettopictm.h"
#include "widget/styled_widget.h"

#include <QHBoxLayout>

namespace mardusk::velorin::widget {

MeetWindowHint::MeetWindowHint(QWidget* parent)
    : QWidget(parent),
      m_left(new CommandBar(nullptr)),
      m_right(new CommandBar(nullptr)),
      m_topic(new MeetTopicTm) {
    setStyleSheet(QStringLiteral("background-color: rgb(110,110,110);"));
    setFixedHeight(kHeight);
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch 1:4:1 gives the topic about two thirds of the width, size hints permitting.
    layout->addWidget(m_left, 1, Qt::AlignLeft);
    layout->addWidget(m_topic, 4, Qt::AlignHCenter);
    layout->addWidget(m_right, 1, Qt::AlignRight);
    setLayout(layout);
}

// A QWidget subclass must paint its style sheet background itself.
void MeetWindowHint::paintEvent(QPaintEvent*) {
    paint_styled_background(this);
}

}  // namespace mardusk::velorin::widget
