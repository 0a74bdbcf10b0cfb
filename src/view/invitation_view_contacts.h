/*
 * Declares a two-column picker that fills a selection owned elsewhere from a contact list that
 * arrives by signal.
 */
#pragma once

#include <QJsonArray>
#include <QSharedPointer>
#include <QWidget>

class QListView;
class QModelIndex;
class QTreeView;

namespace mardusk::velorin::model {
class contacts_item_model;
}

namespace mardusk::velorin::service {
class contacts_svc;
}

namespace mardusk::velorin::view {

// Picks members from the user's whole contact list.
class invitation_view_contacts : public QWidget {
    Q_OBJECT
public:
    invitation_view_contacts(QSharedPointer<service::contacts_svc> svc,
                             model::contacts_item_model* selected, QWidget* parent = nullptr);

public slots:
    void on_contacts_retrieved(QJsonArray contacts);
    void on_contacts_view_pressed(const QModelIndex& index);

private:
    // Kept as a shared pointer, so the service lives at least as long as this widget.
    QSharedPointer<service::contacts_svc> m_contacts;
    // Not owned: it has to exist for as long as rows can be pressed.
    model::contacts_item_model* m_selected;
    QListView* m_all;
    QTreeView* m_selectedView;
};

}  // namespace mardusk::velorin::view
