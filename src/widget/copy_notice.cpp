/*
 * Copies a text and confirms it with a label that one timer removes again, in the same step that
 * enables the button.
 */
#include "widget/copy_notice.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace mardusk::velorin::widget {

void copy_with_notice(const QString& text, QPushButton* copyButton, QWidget* host) {
    QApplication::clipboard()->setText(text, QClipboard::Clipboard);
    copyButton->setEnabled(false);
    auto* notice = new QLabel(host);
    notice->setObjectName("copy_notice");
    QFont font = host->font();
    font.setPointSize(10);
    notice->setFont(font);
    notice->setStyleSheet(
        "QLabel { border: none; border-radius: 5px; min-width: 150px; min-height: 30px; "
        "color: white; background-color: rgb(79, 193, 176); }");
    notice->setText("已复制到剪贴板");
    notice->setAlignment(Qt::AlignCenter);
    notice->show();
    // The host must be an ancestor of the button for mapTo to work.
    const QPoint at = copyButton->mapTo(host, QPoint(0, 0));
    notice->move(at.x(), at.y() - copyButton->height() - 10);
    QPointer<QPushButton> button(copyButton);
    // The notice is the timer's context, so if the host goes first, the callback never runs; the
    // button may go alone, hence the QPointer.
    QTimer::singleShot(kCopyNoticeMs, notice, [button, notice] {
        if (button) button->setEnabled(true);
        notice->deleteLater();
    });
}

}  // namespace mardusk::velorin::widget
