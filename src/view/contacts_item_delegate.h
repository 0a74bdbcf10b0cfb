#pragma once

#include <QStyledItemDelegate>

namespace mardusk::velorin::view {

// Paints contact cells, with a remove icon centred in the cells of column 1.
class contacts_item_delegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kIconSize = 12;

    explicit contacts_item_delegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

}  // namespace mardusk::velorin::view
