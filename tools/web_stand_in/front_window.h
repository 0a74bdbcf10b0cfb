#pragma once

#include "host_link_client.h"
#include "meeting_service_client.h"
#include "minutes_relay.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace velorin_tools {

// The front-end's one window: the meeting service's address, the account and the board's topic,
// and the commands login, enter board, leave and quit. With VELORIN_WEB_AUTO=1 it logs in and
// enters the board by itself.
class front_window : public QWidget {
    Q_OBJECT
public:
    front_window();

private:
    void login();
    void enter_board();
    void on_event(const QJsonObject& frame);

    host_link_client m_link;
    meeting_service_client m_service;
    minutes_relay m_minutes{m_link};
    QLineEdit* m_address;
    QLineEdit* m_account;
    QLineEdit* m_topic;
    QLabel* m_state;
    bool m_auto;
};

}  // namespace velorin_tools
