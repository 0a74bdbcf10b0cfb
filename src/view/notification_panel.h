#pragma once

#include <QString>
#include <QWidget>

class QPushButton;
class QStandardItemModel;

namespace mardusk::velorin::view {

class notification_listview;

// The host's pending requests to speak: one shows directly; from two on they wait behind a
// button that counts them and opens the list.
class notification_panel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 330;

    explicit notification_panel(QWidget* parent);

    bool is_expanded() const { return m_expanded; }

public slots:
    void switch_btn_toggled(bool checked);
    void expand();
    void collapse();
    void on_new_perm_request_received(int request_id, QString account_id);
    void on_perm_request_handled();

private:
    void show_single_request();
    void show_counter();

    bool m_expanded = false;
    QStandardItemModel* m_requests;
    notification_listview* m_list;
    QPushButton* m_switch;
};

}  // namespace mardusk::velorin::view
