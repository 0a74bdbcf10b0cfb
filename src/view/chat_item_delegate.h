#pragma once

#include <QStyledItemDelegate>

namespace mardusk::velorin::view {

// Item data of a chat row; the display text is the message.
enum chat_item_role {
    chat_account_id_role = Qt::UserRole + 1,
    chat_nickname_role = Qt::UserRole + 2,
    chat_message_id_role = Qt::UserRole + 3,
    chat_super_type_role = Qt::UserRole + 4,
};

// Draws a text row as "<nick>: " in grey followed by the wrapped message, and a notice as a
// centred grey bubble; rows of other kinds are empty.
class chat_item_delegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Notices wrap at the list's width, at least at this one.
    static constexpr int kNoticeWidth = 260;

    explicit chat_item_delegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace mardusk::velorin::view
