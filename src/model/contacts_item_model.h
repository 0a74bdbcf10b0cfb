#pragma once

#include <QStandardItemModel>

namespace mardusk::velorin::view {
class contacts_item;
}

namespace mardusk::velorin::model {

// Contact rows, one contacts item in column 0 of each.
class contacts_item_model : public QStandardItemModel {
    Q_OBJECT
public:
    explicit contacts_item_model(QObject* parent = nullptr);

    // The first row whose account id equals the key exactly (letter case counts); null if none.
    view::contacts_item* find_item(const QString& accountId) const;
};

}  // namespace mardusk::velorin::model
