/*
 * A frameless two-button bar whose exec() result tells the backdrop whether to cut: confirm ends
 * it with Accepted, cancel with Rejected.
 */
#include "widget/screenshot_confirm_dialog.h"

#include "widget/screenshot_backdrop.h"
#include "widget/styled_widget.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace mardusk::velorin::widget {

namespace {

// The button has no parent yet; the dialog's layout gives it one, which then deletes it.
QPushButton* make_button(const char* text, const char* hoverBackground) {
    auto* button = new QPushButton(QString::fromUtf8(text));
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton{border:none;background-color:silver;"
                                         "min-width:60px;max-width:60px;min-height:30px;"
                                         "max-height:30px;}"
                                         "QPushButton:hover{color:white;background-color:%1;}")
                              .arg(QString::fromLatin1(hoverBackground)));
    return button;
}

}  // namespace

screenshot_confirm_dialog::screenshot_confirm_dialog(screenshot_backdrop* parent)
    : QDialog(parent),
      m_confirm(make_button("确定", "rgb(59,153,252)")),
      m_cancel(make_button("取消", "red")) {
    // Equal limits fix the width, so the backdrop can read maximumWidth() to place the bar before
    // it is laid out. The stretch below takes what the two 60-pixel buttons leave of it, keeping
    // them at the right end.
    setMinimumWidth(kWidth);
    setMaximumWidth(kWidth);
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(m_cancel);
    row->addSpacing(5);
    row->addWidget(m_confirm);
    connect(m_confirm, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

void screenshot_confirm_dialog::paintEvent(QPaintEvent*) {
    paint_styled_background(this);
}

}  // namespace mardusk::velorin::widget
