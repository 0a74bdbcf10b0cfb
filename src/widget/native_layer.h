#pragma once

#include <QJsonObject>
#include <QWidget>

#include <memory>

namespace mardusk::velorin::util {
class logger;
}

namespace mardusk::velorin::widget {

// Runs the commands the web front-end sends over the host link. Lives, unseen, inside the hidden
// main window.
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
    // Asks the user; on yes marks the local user invited and announces the invitation, on no
    // for the current board leaves it.
    void invite(const QJsonObject& params);
    void handle_new_participant(const QJsonObject& params);
    void handle_kickedout(const QJsonObject& params);
    // Tells the user and leaves, when it is the current board that ended.
    void handle_room_destroyed(const QJsonObject& params);
    // Brings the board window back from the task bar and to the front.
    void handle_activate();
    // Leaves the board, then asks the front-end to open the other one.
    void switch_mediaboard(const QString& superid, const QString& hostid);
    // The front-end closed its dialog for adding users.
    void close_add_user_dialog();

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

    std::shared_ptr<util::logger> m_logger;
};

}  // namespace mardusk::velorin::widget
