#pragma once

#include <QJsonArray>

class QModelIndex;
class QObject;
class QTreeView;
class QVBoxLayout;

namespace mardusk::velorin::model {
class contacts_item_model;
}

namespace mardusk::velorin::view {

// The contact rows of a server list ({"accountId", "headPic", "nickName"} objects).
model::contacts_item_model* make_contacts_model(const QJsonArray& contacts, QObject* parent);
// Adds a copy of the contact at the index unless the selection already holds that account.
void select_contact(const QModelIndex& contact, model::contacts_item_model* selected);
// The selected members' view: names with a remove mark; a press on a row removes it.
void setup_selected_members_view(QTreeView* view, model::contacts_item_model* selected);
// The "已选参会成员" column: its caption over that view.
QVBoxLayout* selected_members_column(QTreeView* view, model::contacts_item_model* selected);

}  // namespace mardusk::velorin::view
