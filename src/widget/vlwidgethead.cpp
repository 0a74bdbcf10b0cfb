/*
 * Puts a title and a close button in one strip and turns the button's click into sExitWnd. The
 * head closes nothing itself; the window that holds it connects that signal to what closing should
 * mean there.
 */
#include "widget/vlwidgethead.h"

#include "widget/styled_widget.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace mardusk::velorin::widget {

namespace {

constexpr int kMaximumHeight = 36;
constexpr int kTitlePointSize = 12;

}  // namespace

VLWidgetHead::VLWidgetHead(const QString& title)
    : QWidget(nullptr), m_title(new QLabel(title, this)), m_close(new QPushButton(this)) {
    setWindowFlag(Qt::FramelessWindowHint);
    setMaximumHeight(kMaximumHeight);
    setStyleSheet(QStringLiteral("background-color: rgb(243, 244, 246)"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("border:none;"));
    QFont font = this->font();
    font.setPointSize(kTitlePointSize);
    m_title->setFont(font);
    m_close->setFlat(true);
    m_close->setStyleSheet(QStringLiteral(
        "QPushButton{border-image:url(:/assets/close.png);min-width:14px;max-width:14px;"
        "min-height:14px;max-height:14px;margin-right:8px;"
        "background-color:rgba(243, 244, 246,0);}"
        "QPushButton:hover{border-image:url(:/assets/close.png);}"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    // Both share one cell, so the title is centred on the whole strip and not on what the button
    // leaves free.
    grid->addWidget(m_title, 0, 0, Qt::AlignCenter);
    grid->addWidget(m_close, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    connect(m_close, &QPushButton::clicked, this, &VLWidgetHead::sExitWnd);
}

void VLWidgetHead::paintEvent(QPaintEvent*) {
    // A QWidget subclass does not paint its style sheet background by itself.
    paint_styled_background(this);
}

}  // namespace mardusk::velorin::widget
