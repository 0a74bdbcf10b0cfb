/*
 * Puts a search page and a contact-list page behind two checkable tab buttons. Both pages work on
 * the same model of selected members, so a choice made on one tab counts on the other. Clicks, the
 * public slots and each show event go through switch_to(), which keeps the checked button, the
 * visible page and the reported index in step.
 */
#include "view/invitation_view_more.h"

#include "view/invitation_view_contacts.h"
#include "view/invitation_view_search.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace mardusk::velorin::view {

namespace {

// Each value is both a button id in m_tabs and a page index in m_pages, so the pages must be added
// in this order.
enum tab { search_tab = 0, contacts_tab = 1 };

QPushButton* make_tab(const QString& text) {
    auto* button = new QPushButton(text);
    button->setCheckable(true);
    button->setFixedSize(160, 38);
    button->setStyleSheet(
        "QPushButton { border: none; text-align: left; padding-left: 5px; } "
        "QPushButton:hover { color: rgb(79, 193, 176); } "
        "QPushButton:checked { color: rgb(79, 193, 176); background-color: rgb(230, 230, 230); "
        "border-top-right-radius: 19px; border-bottom-right-radius: 19px; }");
    return button;
}

}  // namespace

invitation_view_more::invitation_view_more(QSharedPointer<service::contacts_svc> svc,
                                           model::contacts_item_model* selected, QWidget* parent)
    : QWidget(parent), m_tabs(new QButtonGroup(this)), m_pages(new QStackedLayout) {
    auto* layout = new QHBoxLayout(this);
    auto* tabColumn = new QVBoxLayout;
    auto* searchButton = make_tab("搜索手机号/邮箱");
    searchButton->setChecked(true);
    auto* contactsButton = make_tab("联系人列表");
    tabColumn->addWidget(searchButton, 0, Qt::AlignLeft);
    tabColumn->addWidget(contactsButton, 0, Qt::AlignLeft);
    tabColumn->addStretch();
    layout->addLayout(tabColumn);
    layout->addSpacing(15);
    m_pages->addWidget(new invitation_view_search(selected));
    m_pages->addWidget(new invitation_view_contacts(std::move(svc), selected));
    layout->addLayout(m_pages);

    m_tabs->addButton(searchButton, search_tab);
    m_tabs->addButton(contactsButton, contacts_tab);
    // idClicked follows user clicks and not setChecked(), so switch_to() can check a button
    // without being called again.
    connect(m_tabs, &QButtonGroup::idClicked, this, &invitation_view_more::switch_to);
}

int invitation_view_more::current_tab() const {
    return m_pages->currentIndex();
}

void invitation_view_more::switch_to_search_page() {
    switch_to(search_tab);
}

void invitation_view_more::switch_to_contacts_page() {
    switch_to(contacts_tab);
}

// Checking one button unchecks the other, as a button group is exclusive by default. The signal is
// emitted even when the tab was already current.
void invitation_view_more::switch_to(int tab) {
    m_tabs->button(tab)->setChecked(true);
    m_pages->setCurrentIndex(tab);
    emit current_page_changed(tab, "添加更多成员");
}

void invitation_view_more::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    switch_to_search_page();
}

}  // namespace mardusk::velorin::view
