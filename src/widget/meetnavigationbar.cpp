#include "widget/meetnavigationbar.h"

#include "widget/commandbar.h"
#include "widget/styled_widget.h"

#include <QHBoxLayout>

namespace mardusk::velorin::widget {

MeetNavigationBar::MeetNavigationBar(QWidget* parent)
    : QWidget(parent), m_bar(new CommandBar(nullptr)) {
    setWindowFlag(Qt::FramelessWindowHint);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, kRightMargin, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar, 2, Qt::AlignRight);
    setLayout(layout);
    setObjectName(QStringLiteral("MeetNavigationBar"));
    setStyleSheet(
        QStringLiteral("QWidget#MeetNavigationBar{background-color:rgba(255,255,255,0);}"));
    setMaximumHeight(kMaximumHeight);
    setMaximumWidth(kMaximumWidth);
}

void MeetNavigationBar::exit_meeting() {
    emit on_quit_meeting();
}

void MeetNavigationBar::paintEvent(QPaintEvent*) {
    paint_styled_background(this);
}

}  // namespace mardusk::velorin::widget
