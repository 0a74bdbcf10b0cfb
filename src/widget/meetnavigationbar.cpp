/*
 * Holds a command bar at the right end of a see-through strip and keeps its page counter readable
 * over the board. follow_board has to be called again whenever the board's colour changes, as
 * nothing here watches it. exit_meeting just emits a signal and closes nothing itself.
 */
#include "widget/meetnavigationbar.h"

#include "widget/commandbar.h"
#include "widget/labelwidget.h"
#include "widget/styled_widget.h"

#include <QHBoxLayout>

#include <cmath>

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

void MeetNavigationBar::follow_board(const QColor& background) {
    Labelwidget* counter = m_bar->find_label(LabelType::page_counter);
    // The bar may have no page counter, and then there is nothing to colour.
    if (!counter) return;
    // The luminance at which black and white text read equally well; a board that has not
    // reported its colour yet is the light default.
    constexpr double kMiddleLuminance = 0.18;
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // Green weighs most and blue least, as the eye sees them. Pure red gives 0.2126 and black
    // text, pure blue 0.0722 and white text; a half grey comes to about 0.21 and still gets black.
    const double luminance = 0.2126 * linear(background.redF()) +
                             0.7152 * linear(background.greenF()) +
                             0.0722 * linear(background.blueF());
    counter->setStyleSheet(QStringLiteral("QLabel{background-color:rgba(255,255,255,0);color:%1;}")
                               .arg(!background.isValid() || luminance > kMiddleLuminance
                                        ? QStringLiteral("black")
                                        : QStringLiteral("white")));
}

void MeetNavigationBar::exit_meeting() {
    emit on_quit_meeting();
}

void MeetNavigationBar::paintEvent(QPaintEvent*) {
    paint_styled_background(this);
}

}  // namespace mardusk::velorin::widget
