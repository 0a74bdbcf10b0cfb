/*
 * Builds the contact lists and moves contacts between them. make_contacts_model turns server
 * entries into rows, select_contact copies a pressed row into the selected model, and a press in
 * the selected view takes it out again. The selected model is the shared state, and it needs its
 * two columns before a view is set up on it.
 */
#include "view/contacts_lists.h"

#include "model/contacts_item_model.h"
#include "view/contacts_item.h"
#include "view/contacts_item_delegate.h"
#include "widget/panel_style.h"

#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QTreeView>
#include <QVBoxLayout>

namespace mardusk::velorin::view {

namespace {

constexpr int kRemoveColumnWidth = 15;

}  // namespace

model::contacts_item_model* make_contacts_model(const QJsonArray& contacts, QObject* parent) {
    auto* contactsModel = new model::contacts_item_model(parent);
    for (const QJsonValue& entry : contacts) {
        const QJsonObject contact = entry.toObject();
        // A missing field reads as an empty string, and the row is added all the same.
        auto* item = new contacts_item(contact.value("accountId").toString(),
                                       contact.value("headPic").toString());
        item->setText(contact.value("nickName").toString());
        contactsModel->appendRow(item);
    }
    return contactsModel;
}

void select_contact(const QModelIndex& contact, model::contacts_item_model* selected) {
    // An invalid index, or one from another kind of model, ends here.
    const auto* source = qobject_cast<const model::contacts_item_model*>(contact.model());
    if (!source) return;
    auto* item = dynamic_cast<contacts_item*>(source->item(contact.row(), 0));
    if (!item || selected->find_item(item->account_id())) return;
    // An item can belong to one model only, so the selection gets a copy and the source list keeps
    // its row.
    selected->appendRow(item->clone());
}

void setup_selected_members_view(QTreeView* view, model::contacts_item_model* selected) {
    view->setHeaderHidden(true);
    view->setIndentation(0);
    view->setItemDelegate(new contacts_item_delegate(view));
    view->setModel(selected);
    view->header()->setStretchLastSection(false);
    // Header sections exist only once the model is set and has columns, so this must follow
    // setModel.
    view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    view->setColumnWidth(1, kRemoveColumnWidth);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setStyleSheet(QString("QTreeView { border: none; }") + widget::kThinScrollBarStyle);
    // The view is the connection's context, so the handler goes with it. A press in either column
    // removes the row, not just one on the icon.
    QObject::connect(view, &QTreeView::pressed, view, [view, selected](const QModelIndex& index) {
        selected->removeRow(index.row());
        view->clearSelection();
    });
}

// The returned layout has no parent: the caller has to add it to a layout, which then owns it and
// parents its widgets.
QVBoxLayout* selected_members_column(QTreeView* view, model::contacts_item_model* selected) {
    auto* column = new QVBoxLayout;
    auto* caption = new QLabel("已选参会成员");
    caption->setStyleSheet("border: none");
    column->addWidget(caption, 0, Qt::AlignLeft);
    setup_selected_members_view(view, selected);
    column->addWidget(view);
    return column;
}

}  // namespace mardusk::velorin::view
