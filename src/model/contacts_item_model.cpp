/*
 * Looks up a contact by a linear walk over column 0.
 */
#include "model/contacts_item_model.h"

#include "view/contacts_item.h"

namespace mardusk::velorin::model {

contacts_item_model::contacts_item_model(QObject* parent) : QStandardItemModel(parent) {}

view::contacts_item* contacts_item_model::find_item(const QString& accountId) const {
    for (int row = 0; row < rowCount(); ++row) {
        // Null for an empty cell or another item type; such rows are skipped.
        auto* contact = dynamic_cast<view::contacts_item*>(item(row, 0));
        if (contact && contact->account_id() == accountId) return contact;
    }
    return nullptr;
}

}  // namespace mardusk::velorin::model
