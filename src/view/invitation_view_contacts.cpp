/*
 * Shows the full contact list beside the selected members. The constructor asks the service for
 * the contacts, the reply fills the left list, and a press there copies the contact into the
 * shared selection, which the right column shows directly.
 */
#include "view/invitation_view_contacts.h"

#include "model/contacts_item_model.h"
#include "service/contacts_svc.h"
#include "view/contacts_lists.h"
#include "widget/panel_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QTreeView>
#include <QVBoxLayout>

namespace mardusk::velorin::view {

invitation_view_contacts::invitation_view_contacts(QSharedPointer<service::contacts_svc> svc,
                                                   model::contacts_item_model* selected,
                                                   QWidget* parent)
    : QWidget(parent),
      m_contacts(std::move(svc)),
      m_selected(selected),
      m_all(new QListView),
      m_selectedView(new QTreeView) {
    auto* layout = new QHBoxLayout(this);
    auto* allColumn = new QVBoxLayout;
    allColumn->setContentsMargins(0, 0, 0, 0);
    auto* allLabel = new QLabel("全部联系人");
    allLabel->setStyleSheet("border: none");
    allColumn->addWidget(allLabel, 0, Qt::AlignLeft);
    m_all->setStyleSheet(QString("QListView { border: none; }") + widget::kThinScrollBarStyle);
    m_all->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(m_all, &QListView::pressed, this, &invitation_view_contacts::on_contacts_view_pressed);
    allColumn->addWidget(m_all);
    layout->addLayout(allColumn);

    layout->addWidget(widget::vertical_line());

    // Watches the shared model itself, so members picked elsewhere show up here too. The model
    // must have its two columns by now.
    auto* selectedColumn = selected_members_column(m_selectedView, m_selected);
    layout->addLayout(selectedColumn);

    // Connected before the request, so the reply cannot be missed. Being queued, it is handled
    // from the event loop, after the constructor has returned.
    connect(m_contacts.data(), &service::contacts_svc::contacts_retrieved, this,
            &invitation_view_contacts::on_contacts_retrieved, Qt::QueuedConnection);
    m_contacts->get_contacts();
}

void invitation_view_contacts::on_contacts_retrieved(QJsonArray contacts) {
    // Until this runs the list has no model. select_contact depends on the model being of this
    // type.
    m_all->setModel(make_contacts_model(contacts, this));
}

void invitation_view_contacts::on_contacts_view_pressed(const QModelIndex& index) {
    select_contact(index, m_selected);
}

}  // namespace mardusk::velorin::view
