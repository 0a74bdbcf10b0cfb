#pragma once

#include "host_link_client.h"
#include "meeting_service_client.h"
#include "minutes_relay.h"

#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace velorin_tools {

// The front-end's one window: the meeting service's address, the account and the board's topic,
// and the commands login, enter board, leave and quit. "leave" leaves the board and stays logged
// in; "login" starts a new session (ending one it had). What went wrong shows in the window, with
// the reason. With VELORIN_WEB_AUTO=1 it logs in and enters the board by itself, and enters again
// after each login the user starts.
//
// Once shown it prints where its buttons lie on the screen ("front-end button <name> at x,y"),
// for tests that press them as a user would.
class front_window : public QWidget {
    Q_OBJECT
public:
    front_window();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void login();
    void enter_board();
    void leave();
    void on_event(const QJsonObject& frame);
    // Shown in the window and printed.
    void tell(const QString& text);
    void print_button_places();

    host_link_client m_link;
    meeting_service_client m_service;
    minutes_relay m_minutes{m_link};
    QLineEdit* m_address;
    QLineEdit* m_account;
    QLineEdit* m_topic;
    QLabel* m_state;
    bool m_auto;
    // The session the program is logged in with, empty while it is not.
    QJsonObject m_session;
    // A login sent and not answered yet: the session it carries.
    QJsonObject m_pendingSession;
    bool m_boardOpen = false;
    // The board is entered after the login under way.
    bool m_enterAfterLogin = false;
};

}  // namespace velorin_tools
