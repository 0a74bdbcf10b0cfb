/*
 * Keeps the pending requests in an item model and shows each as a row widget laid over its list
 * entry. A request signal arrives through the event loop and adds or updates a row; the row's
 * answer comes back as request_handled, which removes it. The row count picks the look: none hides
 * the panel, one shows the row alone, and from two on the switch button's checked state decides
 * whether the list is open. m_expanded tells whether the button carries the closing caption or the
 * counter.
 */
#include "view/notification_panel.h"

#include "model/room.h"
#include "model/user.h"
#include "service/mediaboardsvc.h"
#include "service/meetingsvc.h"
#include "view/notification_listview.h"
#include "view/perm_request_item.h"
#include "widget/panel_style.h"

#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace mardusk::velorin::view {

using service::mediaboardsvc;

namespace {

constexpr int kMinHeight = 40;
constexpr int kMaxHeight = 245;
// perm_request_item reads this role through its own Qt::UserRole + 1, so both places must change
// together.
constexpr int kRequestRole = Qt::UserRole + 1;
constexpr int kAccountRole = Qt::UserRole + 2;

}  // namespace

notification_panel::notification_panel(QWidget* parent)
    : QWidget(parent),
      m_requests(new QStandardItemModel(this)),
      m_list(new notification_listview(nullptr)),
      m_switch(new QPushButton) {
    setMinimumSize(kWidth, kMinHeight);
    setMaximumSize(kWidth, kMaxHeight);
    hide();
    widget::add_drop_shadow(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    m_list->setModel(m_requests);
    m_list->hide();
    layout->addWidget(m_list, 0, Qt::AlignBottom);
    layout->addWidget(m_switch, 0, Qt::AlignBottom);

    m_switch->setCheckable(true);
    m_switch->setText(tr("您有 %1 条申请未处理").arg(0));
    // The two-string arg fills %1 and %2 in one go; the next calls fill the lowest number left, so
    // %3 gets 60 for the closed look and %4 gets 40 for the open one.
    m_switch->setStyleSheet(
        QString("QPushButton { border: none; border-image: url(:/assets/%1); height: %3px; "
                "padding-top: 20px; color: white; } "
                "QPushButton:checked { border-image: url(:/assets/%2); height: %4px; "
                "padding-top: 5px; padding-bottom: 5px; color: rgb(172, 172, 172); }")
            .arg("notification_btn_close.png", "notification_btn_open.png")
            .arg(60)
            .arg(40));
    connect(m_switch, &QPushButton::toggled, this, &notification_panel::switch_btn_toggled);
    connect(service::meetingsvc::instance(), &service::meetingsvc::on_req_for_presenter, this,
            &notification_panel::on_new_perm_request_received, Qt::QueuedConnection);
}

void notification_panel::switch_btn_toggled(bool checked) {
    if (checked)
        expand();
    else
        collapse();
}

void notification_panel::expand() {
    m_expanded = true;
    m_list->show();
    m_switch->setText(tr("收起"));
}

void notification_panel::collapse() {
    m_expanded = false;
    m_list->hide();
    show_counter();
}

void notification_panel::show_counter() {
    m_switch->setText(tr("您有 %1 条申请未处理").arg(m_requests->rowCount()));
}

void notification_panel::show_single_request() {
    if (isHidden()) show();
    // Unchecking an open button runs collapse() at once, which hides the list, so this has to come
    // before m_list->show().
    m_switch->setChecked(false);
    m_switch->hide();
    m_list->show();
}

void notification_panel::on_new_perm_request_received(int request_id, QString account_id) {
    const auto self = mediaboardsvc::instance()->self_user();
    if (!self || !self->is_host()) return;

    if (QStandardItem* asked = find_request(account_id)) {
        // The answer goes to the account's newest request.
        asked->setData(request_id, kRequestRole);
        return;
    }
    if (m_requests->rowCount() >= kMaxRequests) return;

    auto* item = new QStandardItem;
    item->setSizeHint(QSize(notification_item_base::kWidth, notification_item_base::kHeight));
    item->setData(request_id, kRequestRole);
    item->setData(account_id, kAccountRole);
    m_requests->appendRow(item);

    const auto asker = mediaboardsvc::instance()->current_room()->find_user(account_id);
    const QString name = asker ? asker->nickname() : account_id;
    auto* row = new perm_request_item(QString("\"%1\"申请发言").arg(name), item);
    connect(row, &perm_request_item::request_handled, this,
            &notification_panel::on_perm_request_handled);
    // The index is valid only once appendRow has put the item into the model. The list then owns
    // the row widget and drops it when the model row goes.
    m_list->setIndexWidget(m_requests->indexFromItem(item), row);
    // sizeHint() depends on the row count, so the layout must be told to ask again.
    m_list->updateGeometry();

    const int rows = m_requests->rowCount();
    if (rows == 1) {
        show_single_request();
    } else if (rows == 2) {
        if (isHidden()) show();
        m_expanded = false;
        m_list->hide();
        show_counter();
        m_switch->show();
    }
    // An open list keeps its closing caption; collapse() writes the current count later.
    if (!m_expanded) show_counter();
}

QStandardItem* notification_panel::find_request(const QString& account_id) const {
    for (int row = 0; row < m_requests->rowCount(); ++row)
        if (QStandardItem* item = m_requests->item(row);
            item->data(kAccountRole).toString() == account_id)
            return item;
    return nullptr;
}

void notification_panel::on_perm_request_handled() {
    auto* row = qobject_cast<perm_request_item*>(sender());
    if (!row) return;
    // removeRow deletes the item, so row->item() may not be used after this line.
    m_requests->removeRow(row->item()->row());
    m_list->updateGeometry();
    const int rows = m_requests->rowCount();
    if (rows == 1)
        show_single_request();
    else if (rows == 0)
        hide();
}

}  // namespace mardusk::velorin::view
