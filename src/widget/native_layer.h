#pragma once

#include <QJsonObject>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace mardusk::velorin::util {
class logger;
}

namespace mardusk::velorin::widget {

// Runs the commands the web front-end sends over the host link. Lives, unseen, inside the hidden
// main window. No command waits for the user: a question is shown and answered later, one of
// each kind at a time, so that no frame is ever handled inside another frame's dialog.
class native_layer : public QWidget {
    Q_OBJECT
public:
    static native_layer* instance();

    // Logs in through the board service; on success stores the session record and tells the
    // front-end, else tells it why not.
    void login(const QJsonObject& params);
    // Opens the board window and enters the board; with a window open only raises it.
    void enter_mediaboard(const QJsonObject& params);
    // Leaves the board: the board window closes and the front-end hears of it.
    void leave_mediaboard();
    void logout();
    // These act only when "topicId" names the current board.
    void set_meeting_permission_mode(const QJsonObject& params);
    void set_user_role(const QJsonObject& params);
    void handle_req_for_presenter(const QJsonObject& params);
    // Asks the user (a newer invitation takes the place of one still asked); on yes marks the
    // local user invited and announces the invitation, on no for the current board leaves it.
    void invite(const QJsonObject& params);
    void handle_new_participant(const QJsonObject& params);
    void handle_kickedout(const QJsonObject& params);
    // Tells the user and, once the notice is closed, leaves the board if it is still the one that
    // ended.
    void handle_room_destroyed(const QJsonObject& params);
    // Brings the board window back from the task bar and to the front.
    void handle_activate();
    // Leaves the board, then asks the front-end to open the other one.
    void switch_mediaboard(const QString& superid, const QString& hostid);
    // The front-end closed its dialog for adding users.
    void close_add_user_dialog();
    // Tells the local user they were removed and, once the notice is closed, leaves the board if
    // it is still the one they were removed from.
    void tell_kicked_out();

signals:
    void on_add_user_dialog_closed();
    // The conference's troubles, which the meeting window tells the user of.
    void on_video_render_error();
    void on_network_disconnect_error();
    void on_video_window_minimize();
    void on_network_state_error(int mediatype, QString numberData);
    void on_notify_webrtcinit_state(int state);
    void on_notify_webrtclocalvideoready();
    void on_leave_mediaboard();

private:
    native_layer();
    void log_params(const char* handler, const QJsonObject& params);
    void answer_invitation(const QString& message, const QString& topic, bool accepted);
    // The box of a kind: the one open, else a new one shown modally without a loop of its own,
    // whose answer (the box, the button) goes to answered.
    QMessageBox* box_of_kind(QPointer<QMessageBox>& open, QMessageBox::Icon icon,
                             QMessageBox::StandardButtons buttons,
                             std::function<void(QMessageBox*, int)> answered);
    // Tells the text in the box of its kind; closing it leaves the board if it is still current.
    void leave_after_notice(QPointer<QMessageBox>& open, const QString& text);

    std::shared_ptr<util::logger> m_logger;
    QPointer<QMessageBox> m_invitation;
    QPointer<QMessageBox> m_roomEnded;
    QPointer<QMessageBox> m_kickedOut;
};

}  // namespace mardusk::velorin::widget
