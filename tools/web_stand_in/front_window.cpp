#include "front_window.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>

namespace velorin_tools {

front_window::front_window()
    : m_address(new QLineEdit(qEnvironmentVariable("VELORIN_WEB_SERVICE"))),
      m_account(new QLineEdit(qEnvironmentVariable("VELORIN_WEB_ACCOUNT", "demo"))),
      m_topic(new QLineEdit(qEnvironmentVariable("VELORIN_WEB_TOPIC", "demo-board"))),
      m_state(new QLabel("connecting")),
      m_auto(qEnvironmentVariable("VELORIN_WEB_AUTO") == "1") {
    setWindowTitle("web front-end stand-in");
    auto* form = new QFormLayout(this);
    form->addRow("meeting service", m_address);
    form->addRow("account", m_account);
    form->addRow("topic", m_topic);
    auto* buttons = new QHBoxLayout;
    const struct {
        const char* text;
        std::function<void()> run;
    } commands[] = {
        {"login", [this] { login(); }},
        {"enter board", [this] { enter_board(); }},
        {"leave",
         [this] {
             m_link.send({{"method", "logout"}});
         }},
        {"quit",
         [this] {
             m_link.send({{"method", "quit"}});
         }},
    };
    for (const auto& command : commands) {
        auto* button = new QPushButton(command.text);
        connect(button, &QPushButton::clicked, this, command.run);
        buttons->addWidget(button);
    }
    form->addRow(buttons);
    form->addRow(m_state);

    connect(&m_link, &host_link_client::connected, this, [this] {
        m_state->setText("connected");
        if (m_auto) login();
    });
    connect(&m_link, &host_link_client::disconnected, this, [this] {
        m_state->setText("disconnected");
        QApplication::quit();
    });
    connect(&m_link, &host_link_client::event_received, this, &front_window::on_event);
    m_link.open();
    m_minutes.open();
}

void front_window::login() {
    m_service.fetch_session(m_address->text(), m_account->text(),
                            [this](bool ok, const QJsonObject& session) {
                                if (!ok) return m_state->setText("no session from the service");
                                m_link.send(meeting_service_client::login_frame(session));
                            });
}

void front_window::enter_board() {
    m_service.fetch_board(m_address->text(), m_topic->text(), m_account->text(),
                          [this](bool ok, const QJsonObject& board) {
                              if (!ok) return m_state->setText("no board from the service");
                              m_link.send({{"method", "enter_mediaboard"}, {"params", board}});
                          });
}

void front_window::on_event(const QJsonObject& frame) {
    const QString event = frame.value("event").toString();
    m_state->setText(event);
    if (event == "on_login_succeeded" && m_auto) enter_board();
}

}  // namespace velorin_tools
