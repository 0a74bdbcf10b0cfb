/*
 * Draws a contact cell in the standard way and then, in column 1, a centred icon on top.
 */
#include "view/contacts_item_delegate.h"

#include <QPainter>
#include <QPixmap>

namespace mardusk::velorin::view {

contacts_item_delegate::contacts_item_delegate(QObject* parent) : QStyledItemDelegate(parent) {}

void contacts_item_delegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    if (index.column() != 1) return;
    // Made at the first paint of such a cell, when the GUI application a pixmap needs exists, and
    // then shared by all delegates of this class.
    static const QPixmap icon =
        QPixmap(":/assets/contacts_item_remove.png")
            .scaled(kIconSize, kIconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QRect cell = option.rect;
    // In a cell 30 high the icon starts (30 - 12) / 2 = 9 pixels down.
    painter->drawPixmap(cell.x() + (cell.width() - kIconSize) / 2,
                        cell.y() + (cell.height() - kIconSize) / 2, icon);
}

}  // namespace mardusk::velorin::view
