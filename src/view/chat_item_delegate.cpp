/*
 * Measures and draws chat rows from the data roles of the model's index. sizeHint and paint choose
 * the layout by the row's super type and both go through measure(), with the same font and width
 * limits. They must stay in step: if one changes a width or a padding alone, the text no longer
 * fits the height reserved for its row. Both take the available width from option.rect.
 */
#include "view/chat_item_delegate.h"

#include "model/chat_message.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace mardusk::velorin::view {

namespace {

constexpr int kWrapFlags = Qt::TextWordWrap | Qt::AlignTop | Qt::AlignLeft;
constexpr int kBubblePadding = 5;

// The box a text needs when wrapped at maxWidth. A short text keeps its natural width: an advance
// of 80.2 pixels under a limit of 200 gives a box 81 wide.
QSize measure(const QString& text, int maxWidth) {
    const QFont font = QApplication::font();
    // The advance rounded up: a box as wide as the advance rounded to the nearest pixel can be a
    // fraction too narrow for the line, which the wrapping then breaks before its last word.
    const int natural = qCeil(QFontMetricsF(font).horizontalAdvance(text));
    const int width = std::min(natural, maxWidth);
    // The height of 0 does not limit the result: boundingRect returns the height that the wrapped
    // lines need.
    return QFontMetrics(font).boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap, text).size();
}

// A notice wraps at the list's width, and never below kNoticeWidth: a line of twenty Chinese
// characters is wider than that.
int notice_width(const QStyleOptionViewItem& option) {
    return std::max(chat_item_delegate::kNoticeWidth, option.rect.width() - 2 * kBubblePadding);
}

QString sender_text(const QModelIndex& index) {
    // The colon and the space are measured with the name, so the message starts clear of them.
    return index.data(chat_nickname_role).toString() + ": ";
}

}  // namespace

chat_item_delegate::chat_item_delegate(QObject* parent) : QStyledItemDelegate(parent) {}

QSize chat_item_delegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const QString message = index.data(Qt::DisplayRole).toString();
    switch (index.data(chat_super_type_role).toInt()) {
        case model::chat_message::kText: {
            const QSize sender = measure(sender_text(index), option.rect.width());
            // The message wraps in what the sender leaves: in a row of 300 with a sender of 60, at
            // 240. Its further lines stay in that column, and the taller of the two sets the row's
            // height.
            const QSize text = measure(message, option.rect.width() - sender.width());
            return {option.rect.width(), std::max(sender.height(), text.height())};
        }
        case model::chat_message::kNotice:
            // Adds the padding on both sides, as paint does for the bubble: a text of 120 by 16
            // needs 130 by 26.
            return measure(message, notice_width(option)) +
                   QSize(2 * kBubblePadding, 2 * kBubblePadding);
        default:
            return {};
    }
}

void chat_item_delegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const QString message = index.data(Qt::DisplayRole).toString();
    // The view uses one painter for many rows, so font, pens and render hint are put back at the
    // end. Each case must therefore leave by break, not by return.
    painter->save();
    painter->setFont(QApplication::font());
    switch (index.data(chat_super_type_role).toInt()) {
        case model::chat_message::kText: {
            const QString sender = sender_text(index);
            const QSize senderSize = measure(sender, option.rect.width());
            const QSize textSize = measure(message, option.rect.width() - senderSize.width());
            painter->setPen(QColor(190, 190, 190));
            painter->drawText(QRect(option.rect.topLeft(), senderSize), kWrapFlags, sender);
            painter->setPen(Qt::black);
            painter->drawText(
                QRect(option.rect.topLeft() + QPoint(senderSize.width(), 0), textSize), kWrapFlags,
                message);
            break;
        }
        case model::chat_message::kNotice: {
            const QSize textSize = measure(message, notice_width(option));
            const QRect bubble(option.rect.x() + (option.rect.width() - textSize.width()) / 2,
                               option.rect.y(), textSize.width() + 2 * kBubblePadding,
                               textSize.height() + 2 * kBubblePadding);
            QPainterPath path;
            path.addRoundedRect(bubble, 10, 10);
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::transparent);
            painter->fillPath(path, QColor(232, 232, 232));
            painter->setPen(QColor(175, 175, 175));
            // Taking the padding off again leaves exactly the measured text size, so the lines
            // break where measure() broke them.
            painter->drawText(
                bubble.adjusted(kBubblePadding, kBubblePadding, -kBubblePadding, -kBubblePadding),
                Qt::TextWordWrap | Qt::AlignCenter, message);
            break;
        }
        default:
            break;
    }
    painter->restore();
}

}  // namespace mardusk::velorin::view
