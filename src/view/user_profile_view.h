#pragma once

#include <QSharedPointer>
#include <QWidget>

#include <memory>

class QFrame;
class QLabel;
class QPushButton;

namespace mardusk::velorin::model {
class user;
}

namespace mardusk::velorin::service {
class user_svc;
}

namespace mardusk::velorin::widget {
class lineeditor;
class timer_button;
}  // namespace mardusk::velorin::widget

namespace mardusk::velorin::view {

// One participant's card over the meeting window: photo, company, name and job title, editable
// on one's own card; a host gets the reminding, presenter and removal actions under it.
class user_profile_view : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCardWidth = 490;
    static constexpr int kInfoHeight = 303;
    static constexpr int kActionHeight = 60;
    // A reminded participant can be reminded again after this time.
    static constexpr int kRemindPauseMs = 180000;

    // The user must not be null.
    explicit user_profile_view(QSharedPointer<model::user> user, QWidget* parent = nullptr);
    // The card of the current room's participant with that account; none (logged) when the room
    // has no such participant.
    static user_profile_view* open_for(const QString& accountId, QWidget* parent = nullptr);
    ~user_profile_view() override;

public slots:
    void on_profile_photo_changed();
    void on_username_changed();
    void on_companyname_changed();
    void on_user_jobtitle_changed();
    void on_user_online_status_changed();
    void on_user_role_changed();
    void on_permission_mode_changed(bool on);

private:
    void build();
    void connect_signals();
    void update_actions();
    void hide_actions();
    bool is_viewing_self() const;
    void show_presenter_state();
    // Sends the editor's text when it differs from the user's value.
    void commit(widget::lineeditor* editor, QString (model::user::*value)() const,
                void (model::user::*set)(const QString&),
                void (service::user_svc::*send)(const QString&));

    QSharedPointer<model::user> m_user;
    std::unique_ptr<service::user_svc> m_users;
    QLabel* m_photo;
    widget::lineeditor* m_company;
    widget::lineeditor* m_name;
    widget::lineeditor* m_jobTitle;
    QWidget* m_actions;
    widget::timer_button* m_remind;
    QPushButton* m_presenter;
    QFrame* m_separator;
    QPushButton* m_kickOut;
};

}  // namespace mardusk::velorin::view
