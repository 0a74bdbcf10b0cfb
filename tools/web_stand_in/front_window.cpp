/*
 * Lets a user, or the automatic mode, drive a program over the host link from a small form. Login
 * and board entry first ask the meeting service for their data, and the reply's handler sends the
 * method frame; the program's event then comes back to on_event, which updates the state. A
 * session moves from m_pendingSession to m_session only when the program confirms the login, and
 * entering a board needs a confirmed one.
 */
#include "front_window.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonValue>
#include <QPushButton>
#include <QTimer>

namespace velorin_tools {

front_window::front_window()
    : m_address(new QLineEdit(qEnvironmentVariable("VELORIN_WEB_SERVICE"))),
      m_account(new QLineEdit(qEnvironmentVariable("VELORIN_WEB_ACCOUNT", "demo"))),
      m_topic(new QLineEdit(qEnvironmentVariable("VELORIN_WEB_TOPIC", "demo-board"))),
      m_state(new QLabel("connecting")),
      m_auto(qEnvironmentVariable("VELORIN_WEB_AUTO") == "1") {
    // The account tells the windows of several programs on one screen apart.
    setWindowTitle("web front-end stand-in: " + m_account->text());
    m_state->setWordWrap(true);
    // The layout is installed on the window and makes it the parent of the fields and buttons
    // added below, so the raw pointers need no delete.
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
        {"leave", [this] { leave(); }},
        {"quit",
         [this] {
             // Only asks the program to quit: the window stays until the link closes, and the
             // disconnected handler then ends the application.
             m_link.send({{"method", "quit"}});
         }},
    };
    for (const auto& command : commands) {
        auto* button = new QPushButton(command.text);
        // The connection keeps its own copy of the function, so the buttons still work after the
        // local table is gone.
        connect(button, &QPushButton::clicked, this, command.run);
        buttons->addWidget(button);
    }
    form->addRow(buttons);
    form->addRow(m_state);

    // The handlers are in place before open() is called, so that no state change or early event of
    // the link is missed.
    connect(&m_link, &host_link_client::connected, this, [this] {
        tell("connected");
        if (m_auto) login();
    });
    connect(&m_link, &host_link_client::disconnected, this, [this] {
        tell("disconnected");
        QApplication::quit();
    });
    connect(&m_link, &host_link_client::event_received, this, &front_window::on_event);
    m_link.open();
    m_minutes.open();
}

void front_window::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Once laid out at its shown size.
    QTimer::singleShot(0, this, &front_window::print_button_places);
}

void front_window::print_button_places() {
    for (const QPushButton* button : findChildren<QPushButton*>()) {
        // The place is counted from this window's top-left corner. A button of 80 by 24 at 100,200
        // has its centre at 39,11 within itself, so 139,211 is printed.
        const QPoint centre = button->mapTo(this, button->rect().center());
        print_line(QString("front-end button %1 at %2,%3")
                       .arg(button->text())
                       .arg(centre.x())
                       .arg(centre.y()));
    }
}

void front_window::tell(const QString& text) {
    m_state->setText(text);
    print_line("front-end: " + text);
}

// A new session from the service; one the program is logged in with is ended first.
void front_window::login() {
    // In automatic mode a login the user starts is followed by an entry too; leave() clears the
    // flag for its own login.
    m_enterAfterLogin = m_enterAfterLogin || m_auto;
    m_service.fetch_session(m_address->text(), m_account->text(),
                            [this](bool ok, const QJsonObject& session) {
                                if (!ok) {
                                    m_enterAfterLogin = false;
                                    return tell("no session from the meeting service: " +
                                                session.value("why").toString());
                                }
                                // Sent only with the new session in hand, so a failed fetch leaves
                                // the program's present login as it was.
                                if (!m_session.isEmpty()) m_link.send({{"method", "logout"}});
                                // From here until the program confirms the new login,
                                // enter_board() refuses.
                                m_session = {};
                                m_pendingSession = session;
                                m_link.send(meeting_service_client::login_frame(session));
                            });
}

void front_window::enter_board() {
    if (m_session.isEmpty())
        return tell("cannot enter the board: not logged in (press login first)");
    m_service.fetch_board(
        m_address->text(), m_topic->text(), m_account->text(),
        [this](bool ok, const QJsonObject& board) {
            if (!ok)
                return tell("no board from the meeting service: " + board.value("why").toString());
            // A leave from now on follows the entry.
            m_boardOpen = true;
            // m_boardOpen is set before the program answers; on_enter_mediaboard_failed takes it
            // back.
            m_link.send({{"method", "enter_mediaboard"}, {"params", board}});
        });
}

// The program has no command that only leaves the board: it logs out, and is logged in again at
// once with the session it had.
void front_window::leave() {
    if (!m_boardOpen) return tell("no board to leave");
    m_link.send({{"method", "logout"}});
    m_pendingSession = m_session;
    // Without this the login below could bring the program straight back into the board it is
    // leaving.
    m_enterAfterLogin = false;
    m_link.send(meeting_service_client::login_frame(m_session));
}

void front_window::on_event(const QJsonObject& frame) {
    const QString event = frame.value("event").toString();
    const QJsonValue data = frame.value("data");
    if (event == "on_login_succeeded") {
        // Must come before enter_board(), which refuses while m_session is empty.
        m_session = m_pendingSession;
        m_pendingSession = {};
        tell("logged in as " + m_session.value("accountId").toString());
        if (m_enterAfterLogin) enter_board();
        m_enterAfterLogin = false;
    } else if (event == "on_login_failed") {
        // After a refused login neither session holds, and the entry that was to follow it is
        // given up.
        m_session = {};
        m_pendingSession = {};
        m_enterAfterLogin = false;
        const QJsonObject why = data.toObject();
        tell(QString("login failed: %1 (code %2)")
                 .arg(why.value("msg").toString())
                 .arg(why.value("code").toInt()));
    } else if (event == "on_enter_mediaboard_succeeded") {
        m_boardOpen = true;
        tell("in the board " + data.toString());
    } else if (event == "on_enter_mediaboard_failed") {
        m_boardOpen = false;
        // The program names only the topic: the reason is what this side knows.
        tell("entering the board " + data.toString() + " failed: " +
             (m_session.isEmpty() ? QString("not logged in")
                                  : QString("the meeting service did not let the program join "
                                            "its topic (see the program's log)")));
    } else if (event == "on_leave_mediaboard") {
        m_boardOpen = false;
        // A logout sent by leave(), or ahead of a new login, finds at least one of the two
        // sessions set and gets the longer text; after a failed login both are empty.
        tell("left the board " + data.toString() +
             (m_session.isEmpty() && m_pendingSession.isEmpty() ? "" : ", still logged in"));
    } else {
        // Shown but not passed to tell(): the link has already printed the whole frame.
        m_state->setText(event);
    }
}

}  // namespace velorin_tools
