#pragma once

#include <QSharedPointer>
#include <QString>
#include <QWidget>

class QButtonGroup;
class QStackedLayout;

namespace mardusk::velorin::model {
class contacts_item_model;
}

namespace mardusk::velorin::service {
class contacts_svc;
}

namespace mardusk::velorin::view {

// The invitation's second page: a search tab and a contact-list tab; it always reopens on search.
class invitation_view_more : public QWidget {
    Q_OBJECT
public:
    invitation_view_more(QSharedPointer<service::contacts_svc> svc,
                         model::contacts_item_model* selected, QWidget* parent = nullptr);

    int current_tab() const;

signals:
    void current_page_changed(int index, QString title);

public slots:
    void switch_to_search_page();
    void switch_to_contacts_page();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void switch_to(int tab);

    QButtonGroup* m_tabs;
    QStackedLayout* m_pages;
};

}  // namespace mardusk::velorin::view
