/*
 * Carries out requests that arrive as JSON parameters by calling the root window, the board
 * service and the meeting service, and passes conference notices on as signals of its own.
 * Entering a board runs in stages, window, room entry, then join, and the outcome goes back
 * through ipc_service. Leaving comes together in leave_mediaboard(), which logout, a switch of
 * boards and the answers to message boxes also use. Those boxes do not block; they carry the topic
 * they were raised for, which is compared with the current one before a meeting is left.
 */
#include "widget/native_layer.h"

#include "app/app_identity.h"
#include "conference/conference_notices.h"
#include "model/room.h"
#include "service/ipc_service.h"
#include "service/login_result.h"
#include "service/mediaboardsvc.h"
#include "service/meetingsvc.h"
#include "util/logger.h"
#include "util/readable_text.h"
#include "util/settings_files.h"
#include "view/invitation_view.h"
#include "view/notification_panel.h"
#include "widget/rootwidget.h"

#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QSet>

namespace mardusk::velorin::widget {

namespace {

// The topic that a box asks about, kept on the box.
constexpr char kTopic[] = "topicId";

}  // namespace

// Created on the first call and not deleted afterwards. Being a widget, it needs that first call
// to come on the GUI thread with the application object already there.
native_layer* native_layer::instance() {
    static native_layer* layer = new native_layer;
    return layer;
}

// The notices are connected signal to signal, so this class does nothing with them itself;
// MeetWindow::setMeetWindow() attaches to three of them.
native_layer::native_layer() : m_logger(util::logger::make("native_layer")) {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The conference observes these on its own threads; they reach this GUI-thread object queued.
    using ::velorin::conference::conference_notices;
    auto* notices = conference_notices::instance();
    connect(notices, &conference_notices::video_decode_failed, this,
            &native_layer::on_video_render_error);
    connect(notices, &conference_notices::connection_lost, this,
            &native_layer::on_network_disconnect_error);
    connect(notices, &conference_notices::video_window_minimized, this,
            &native_layer::on_video_window_minimize);
    connect(notices, &conference_notices::connection_interrupted, this,
            &native_layer::on_network_state_error);
    connect(notices, &conference_notices::engine_initialized, this,
            &native_layer::on_notify_webrtcinit_state);
    connect(notices, &conference_notices::local_video_ready, this,
            &native_layer::on_notify_webrtclocalvideoready);
}

void native_layer::close_add_user_dialog() {
    m_logger->debug("calling close_add_user_dialog");
    emit on_add_user_dialog_closed();
}

void native_layer::login(const QJsonObject& params) {
    const QString params_text = QString::fromUtf8(QJsonDocument(params).toJson());
    // The parameters hold the session id, so their text goes through loggable_json() on its way to
    // the log.
    m_logger->debug(QString("calling login with data: %1").arg(util::loggable_json(params_text)));
    const int status = service::mediaboardsvc::instance()->login(
        params.value("accountId").toString(), params.value("sessionId").toString());
    // A failed login returns before anything is saved, so the session data stored earlier stays as
    // it was.
    if (status != service::login_succeeded) {
        service::ipc_service::instance()->raise_login_failed(status,
                                                             service::login_result_text(status));
        return;
    }
    // QJsonObject keeps its keys sorted, which is the record's own order.
    const QJsonObject record{
        {"accountId", params.value("accountId").toString()},
        {"departmentId", params.value("departmentId").toString()},
        {"name", params.value("name").toString()},
        {"sessionId", params.value("sessionId").toString()},
    };
    // Saved before success is raised, so that whoever reacts to the signal finds the record
    // written. A field missing from the parameters is stored as an empty string.
    util::save_session_data(
        QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
    service::ipc_service::instance()->raise_login_succeeded();
}

// With a window already open, the request just raises it: no new entry is opened and neither
// success nor failure is reported. Otherwise the outcome comes later, through the callbacks below.
void native_layer::enter_mediaboard(const QJsonObject& params) {
    log_params("enter_mediaboard", params);
    auto* root = rootwidget::instance();
    if (QWidget* window = root->window()) {
        window->raise();
        return;
    }
    root->open_window();
    // Both values are read out now and copied into the callbacks, which can run after this call
    // and its params reference are gone.
    const QString topic = params.value("topicId").toString();
    const bool isNew = params.value("isNew").toBool();
    // The board's room and its join wait for the window on the screen, as the canvas needs them
    // to; a window closed before it showed takes up its room only to leave it.
    root->when_shown([params, topic, isNew](bool shown) {
        auto* board = service::mediaboardsvc::instance();
        // The entry number ties the later join to this very entry.
        const unsigned entry = board->open_entry(params);
        if (!shown) return;
        board->join_entry(entry, [topic, isNew](bool joined) {
            // The two singletons are fetched again because the join answers later, outside the
            // scope of the outer pointers.
            auto* root = rootwidget::instance();
            auto* link = service::ipc_service::instance();
            if (!joined) {
                // The window of a failed entry is closed before the failure is reported, so a new
                // attempt made in answer to it does not meet the old window.
                root->close_window(false);
                link->raise_enter_mediaboard_failed(topic);
                return;
            }
            link->raise_enter_mediaboard_succeeded(topic);
            // A board made just now starts by inviting its members.
            if (isNew) view::invitation_view::open_over(root->window());
        });
    });
}

void native_layer::leave_mediaboard() {
    m_logger->debug("calling leave_mediaboard");
    // Emitted before the window is closed, so that listeners can still act while it is there.
    emit on_leave_mediaboard();
    rootwidget::instance()->close_window(true);
}

// The board is left first, while the user is still logged in.
void native_layer::logout() {
    m_logger->debug("calling logout");
    leave_mediaboard();
    service::mediaboardsvc::instance()->logout();
}

void native_layer::log_params(const char* handler, const QJsonObject& params) {
    // Checked first, so the parameters are not turned into text when nothing would be logged.
    if (!m_logger->debug_enabled()) return;
    m_logger->debug(QString("calling %1 with data: ").arg(handler) +
                    util::loggable_json(QString::fromUtf8(QJsonDocument(params).toJson())));
}

// A request for another topic is dropped before it is even logged. Any actionValue but 0 turns the
// mode on; a missing one reads as 0 and turns it off. The room is updated before the signal goes
// out, so that listeners asking the room see the new mode.
void native_layer::set_meeting_permission_mode(const QJsonObject& params) {
    auto* board = service::mediaboardsvc::instance();
    if (params.value("topicId").toString() != board->topic_id()) return;
    log_params("set_meeting_permission_mode", params);
    const bool on = params.value("actionValue").toInt() != 0;
    board->current_room()->set_permission_mode(on);
    emit service::meetingsvc::instance()->on_permission_mode(on);
}

// Gives one role value to every listed member the current room knows; unknown ids are skipped. A
// missing actionValue reads as role 0.
void native_layer::set_user_role(const QJsonObject& params) {
    auto* board = service::mediaboardsvc::instance();
    if (params.value("topicId").toString() != board->topic_id()) return;
    log_params("set_user_role", params);
    const auto role = static_cast<unsigned>(params.value("actionValue").toInt());
    for (const QJsonValue& id : params.value("counterIds").toArray())
        if (const auto member = board->current_room()->find_user(id.toString()))
            member->set_role(role);
}

void native_layer::handle_req_for_presenter(const QJsonObject& params) {
    log_params("handle_req_for_presenter", params);
    const int request = params.value("actionValue").toInt();
    const QJsonArray ids = params.value("counterIds").toArray();
    // Each account once, no more than the panel holds: a frame of a hundred thousand ids costs
    // a hundred signals, not a hundred thousand.
    QSet<QString> asked;
    for (const QJsonValue& id : ids) {
        const QString account = id.toString();
        // Tested before the limit, so a repeated account neither counts towards it nor sets off
        // the warning: the ids a, a, b give two signals.
        if (asked.contains(account)) continue;
        // The loop ends at the first new account past the limit, so the warning appears once per
        // frame.
        if (asked.size() == view::notification_panel::kMaxRequests) {
            m_logger->warn(
                QString("requests to speak past %1 accounts of a frame of %2 ids left out")
                    .arg(asked.size())
                    .arg(ids.size()));
            break;
        }
        asked.insert(account);
        emit service::meetingsvc::instance()->on_req_for_presenter(request, account);
    }
}

void native_layer::invite(const QJsonObject& params) {
    log_params("invite", params);
    // One invitation is asked at a time: a newer one takes the place of the one still asked.
    QMessageBox* box =
        box_of_kind(m_invitation, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                    [this](QMessageBox* answered, int answer) {
                        // Text and topic are read from the box when it is answered, not captured
                        // when it was made. If a newer invitation has taken the box over, the
                        // answer therefore goes to the newer one.
                        answer_invitation(answered->text(), answered->property(kTopic).toString(),
                                          answer == QMessageBox::Yes);
                    });
    box->setText(util::readable_text(params.value("actionValue").toString(), "invitation text"));
    box->setProperty(kTopic, params.value("topicId").toString());
}

// Declining leaves the meeting only if the invitation is for the board now open; for another topic
// it has no effect. Accepting marks the local user as invited, if there is one, and announces it
// with an empty last argument.
void native_layer::answer_invitation(const QString& message, const QString& topic, bool accepted) {
    auto* board = service::mediaboardsvc::instance();
    if (!accepted) {
        if (topic == board->topic_id()) leave_mediaboard();
        return;
    }
    if (const auto self = board->self_user()) self->set_invited(true);
    emit service::meetingsvc::instance()->on_invited(message, topic, QString());
}

void native_layer::handle_new_participant(const QJsonObject& params) {
    log_params("handle_new_participant", params);
    service::meetingsvc::instance()->process_new_participant(params);
}

// Shows nothing itself: process_kickedout() decides what follows.
void native_layer::handle_kickedout(const QJsonObject& params) {
    log_params("handle_kickedout", params);
    service::meetingsvc::instance()->process_kickedout(params);
}

void native_layer::handle_room_destroyed(const QJsonObject& params) {
    log_params("handle_room_destroyed", params);
    // Only the end of the meeting on the screen is told: before a board was entered (or after it
    // was left) there is none, whatever topic the report names.
    const QString topic = service::mediaboardsvc::instance()->topic_id();
    // The empty check matters because a report without a topicId also reads as an empty string,
    // which would match when no board is entered.
    if (!rootwidget::instance()->window() || topic.isEmpty() ||
        params.value("topicId").toString() != topic)
        return;
    leave_after_notice(m_roomEnded, "当前会议已解散");
}

// Kept in a pointer of its own, so this notice and the one for an ended meeting do not overwrite
// each other's text.
void native_layer::tell_kicked_out() {
    leave_after_notice(m_kickedOut, QStringLiteral("您已经被强制下线！"));
}

// Shows the notice and leaves once it is dismissed, provided the topic kept on the box is still
// the current one. If the notice was raised for "t1" and "t2" has been entered since, dismissing
// it leaves "t2" alone.
void native_layer::leave_after_notice(QPointer<QMessageBox>& open, const QString& text) {
    QMessageBox* box = box_of_kind(open, QMessageBox::Information, QMessageBox::Ok,
                                   [this](QMessageBox* answered, int) {
                                       if (answered->property(kTopic).toString() ==
                                           service::mediaboardsvc::instance()->topic_id())
                                           leave_mediaboard();
                                   });
    box->setText(text);
    // Also set when an open box is used again, so it follows the latest notice.
    box->setProperty(kTopic, service::mediaboardsvc::instance()->topic_id());
}

// Returns the box still open under this pointer, or makes a new one. For a reused box the icon,
// buttons and answered arguments are ignored and the first handler stays connected, so a pointer
// must be used with one kind of box. The caller fills in text and topic after the call.
QMessageBox* native_layer::box_of_kind(QPointer<QMessageBox>& open, QMessageBox::Icon icon,
                                       QMessageBox::StandardButtons buttons,
                                       std::function<void(QMessageBox*, int)> answered) {
    if (open) return open;
    open = new QMessageBox(icon, app::kAppTitle, QString(), buttons);
    // The box deletes itself once closed, which clears the QPointer so that the next call makes a
    // new one. The deletion waits for the event loop, so the answered handler can still read the
    // box.
    open->setAttribute(Qt::WA_DeleteOnClose);
    QMessageBox* box = open;
    connect(box, &QMessageBox::finished, this,
            [box, answered](int answer) { answered(box, answer); });
    // Modal, but shown without an event loop of its own: the host link's next frame is handled
    // by the program's loop, never inside this one's.
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    return box;
}

// Clears just the minimized bit and keeps the others, so a maximized window that was minimized
// comes back maximized. Without a window there is nothing to bring forward.
void native_layer::handle_activate() {
    m_logger->debug("calling handle activate");
    QWidget* window = rootwidget::instance()->window();
    if (!window) return;
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->raise();
}

// The current board is left before the switch is announced, so that an entry made in answer to it
// does not find the old window and merely raise it.
void native_layer::switch_mediaboard(const QString& superid, const QString& hostid) {
    m_logger->debug(QString("calling switch_mediaboard with data, superid: %1, hostid: %2")
                        .arg(superid, hostid));
    leave_mediaboard();
    service::ipc_service::instance()->raise_switch_mediaboard(superid, hostid);
}

}  // namespace mardusk::velorin::widget
