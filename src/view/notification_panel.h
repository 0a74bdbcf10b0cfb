#pragma once

#include <QString>
#include <QWidget>

class QPushButton;
class QStandardItem;
class QStandardItemModel;

namespace mardusk::velorin::view {

class notification_listview;

// The host's pending requests to speak, one row per account: one shows directly; from two on
// they wait behind a button that counts them and opens the list.
class notification_panel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 330;
    // More askers than a host answers in a meeting: the panel and its widgets stay small
    // whatever the front-end sends.
    static constexpr int kMaxRequests = 100;

    explicit notification_panel(QWidget* parent);

    bool is_expanded() const { return m_expanded; }

public slots:
    void switch_btn_toggled(bool checked);
    void expand();
    void collapse();
    // A repeat of an account's request replaces its row's request; a new account beyond
    // kMaxRequests rows is left out.
    void on_new_perm_request_received(int request_id, QString account_id);
    void on_perm_request_handled();

private:
    void show_single_request();
    QStandardItem* find_request(const QString& account_id) const;
    void show_counter();

    bool m_expanded = false;
    QStandardItemModel* m_requests;
    notification_listview* m_list;
    QPushButton* m_switch;
};

}  // namespace mardusk::velorin::view
