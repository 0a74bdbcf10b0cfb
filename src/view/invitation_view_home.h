/*
 * Declares a page that edits the meeting's subject and remark and works on a selection of members
 * it shares with its creator. It reports to its surroundings through two signals and leaves it to
 * them to change pages or close.
 */
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QSharedPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;
class QPushButton;
class QTreeView;

namespace mardusk::velorin::model {
class contacts_item_model;
}

namespace mardusk::velorin::service {
class contacts_svc;
}

namespace mardusk::velorin::widget {
class lineeditor;
}

namespace mardusk::velorin::view {

// The invitation's first page: subject, remark, recent contacts, the selected members, and the
// meeting's invite code, link and QR code.
class invitation_view_home : public QWidget {
    Q_OBJECT
public:
    // The least limit for the subject; build() raises it when the current subject is already
    // longer.
    static constexpr int kSubjectLength = 20;
    static constexpr int kRemarkLength = 50;
    static constexpr int kRecentRows = 5;
    static constexpr int kQrSize = 100;

    invitation_view_home(QSharedPointer<service::contacts_svc> svc,
                         model::contacts_item_model* selected, QWidget* parent = nullptr);

signals:
    // Emitted by complete() whether or not there was a member to notify.
    void completed();
    void show_more_members();

public slots:
    void on_recent_contacts_retrieved(QJsonArray contacts);
    void on_recent_contacts_view_pressed(const QModelIndex& index);
    void complete();

private:
    void build();
    void commit_subject();
    void on_invite_way_retrieved(const QJsonObject& reply);
    void copy_invite_url();

    QSharedPointer<service::contacts_svc> m_contacts;
    // Not owned: the page never deletes it, so it must stay alive as long as the page can use it.
    model::contacts_item_model* m_selected;
    widget::lineeditor* m_subject;
    QLabel* m_subjectCounter;
    QLineEdit* m_remark;
    QLabel* m_remarkCounter;
    QListView* m_recent;
    QTreeView* m_selectedView;
    QPushButton* m_copy;
    QLabel* m_inviteCode;
    QLabel* m_inviteUrl;
    QLabel* m_qrCode;
};

}  // namespace mardusk::velorin::view
