/*
 * Carries minutes edits between the panel and the server through a minutes_link. A local edit
 * becomes a command frame that starts with the session id, and the link's return value tells the
 * caller whether it left. Notices come back through one handler, which filters them by topic type,
 * answers the session's own commands and turns the rest into signals. The outline itself is
 * fetched by a separate request whose reply ends in either the retrieved or the failed signal.
 * Frames, notices and replies are masked before they are logged.
 */
#include "service/meeting_minutes_service.h"

#include "service/minutes_link.h"
#include "util/logger.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace mardusk::velorin::service {

namespace {

// The numbers arrive in a notice's "action" field. They start at 1, so a missing action, read as
// 0, matches none. The handler's range check relies on node_deleted staying the lowest and
// move_failed the highest.
enum meeting_minutes_action : int {
    node_deleted = 1,
    delete_failed = 2,
    node_created = 3,
    create_failed = 4,
    node_renamed = 5,
    rename_failed = 6,
    node_moved = 7,
    move_failed = 8,
};

QString indented(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson());
}

bool is_failure(int action) {
    return action == delete_failed || action == create_failed || action == rename_failed ||
           action == move_failed;
}

}  // namespace

// The link is handed a reference to this service while the constructor is still running; only the
// api_svc_base part is complete by then.
meeting_minutes_service::meeting_minutes_service(QObject* parent)
    : api_svc_base(parent),
      m_link(std::make_unique<host_minutes_link>(*this)),
      m_logger(util::logger::make("meeting_minutes_service")) {
    listen();
}

// Takes ownership of a link built elsewhere, so the service can run over another transport; the
// link must not be null, since listen() uses it at once.
meeting_minutes_service::meeting_minutes_service(std::unique_ptr<minutes_link> link,
                                                 QObject* parent)
    : api_svc_base(parent),
      m_link(std::move(link)),
      m_logger(util::logger::make("meeting_minutes_service")) {
    listen();
}

// Defined here because the header only forward-declares minutes_link, and unique_ptr needs the
// complete type to delete it.
meeting_minutes_service::~meeting_minutes_service() = default;

void meeting_minutes_service::listen() {
    m_link->listen(this, [this](const QJsonObject& msg) { handle_received_minutes_msg(msg); });
    m_link->on_restored(this, [this] { emit link_restored(); });
}

QString meeting_minutes_service::loggable(const QJsonObject& object) {
    // A command's first parameter is the own session id.
    QJsonObject shown = object;
    // toObject() and toArray() return copies, so the masked id has to be written back step by
    // step: into params, then data, then shown. The caller's object stays unmasked and can still
    // be sent.
    QJsonObject data = shown.value("data").toObject();
    QJsonArray params = data.value("params").toArray();
    // Notices and replies without a params list pass through unchanged.
    if (!params.isEmpty() && params[0].isString()) {
        params[0] = util::masked(params[0].toString());
        data["params"] = params;
        shown["data"] = data;
    }
    return util::loggable_json(indented(shown));
}

void meeting_minutes_service::get_list_by_node() {
    const QString body =
        form_body({{"sessionId", m_link->session_id()}, {"mountMeetingNodeId", m_link->node_id()}});
    // Emitted before the request starts, so listeners see it ahead of the answer even if the link
    // replies at once.
    emit minutes_list_requested();
    m_link->request_list(body, [this](QJsonObject reply) {
        // A missing or non-boolean "state" counts as a failure.
        if (reply.value("state").toBool(false)) {
            m_logger->debug("received minutes data: " + loggable(reply));
            QJsonObject root = reply.value("result").toObject();
            // The count sits beside "result" in the reply, but the signal carries only the root,
            // so it is copied in.
            if (reply.contains("cutObjects")) root["cutObjects"] = reply.value("cutObjects");
            emit minutes_list_retrieved(root);
        } else {
            m_logger->debug("failed to init tree model, data: " + loggable(reply));
            emit minutes_list_retrieve_failed();
        }
    });
}

void meeting_minutes_service::handle_received_minutes_msg(QJsonObject msg) {
    const int action = msg.value("action").toInt();
    if (msg.value("topicType").toInt() != kMinutesTopicType) return;
    const QString topic = msg.value("topicId").toString();
    const QJsonObject value = msg.value("actionValue").toObject();
    // An own edit is applied here already: its notice only tells where the server put it among
    // the others' edits, and whether it went through.
    if (msg.value("fromSessionId").toString() == m_link->session_id()) {
        // An unknown action must not be reported as applied, which is_failure() alone would allow:
        // 9 is no failure code.
        if (action < node_deleted || action > move_failed) return;
        // Creates and moves name their node inside actionValue, with topicId as the fallback. An
        // own notice with action 3, topicId "a" and nodeId "b" answers for "b" as applied; with
        // action 4 it answers for "a" as refused.
        const bool placed = action == node_created || action == node_moved;
        emit own_command_answered(placed ? value.value("nodeId").toString(topic) : topic,
                                  !is_failure(action));
        // An applied own edit stops here, or it would be applied a second time. A refused one goes
        // on to the switch, so own_command_answered is followed by the matching failed signal.
        if (!is_failure(action)) return;
    }
    // A notice's line costs more than applying it: made only when written.
    auto log = [&](const char* what) {
        if (m_logger->debug_enabled()) m_logger->debug(what + loggable(msg));
    };
    switch (action) {
        case node_deleted:
            log("receive node delete command with data: ");
            emit node_deleted_received(topic);
            break;
        case delete_failed:
            log("receive node delete command failed with data: ");
            emit node_delete_command_failed(topic);
            break;
        case node_created:
            log("receive node create command with data: ");
            // The new node's id comes from actionValue, not from topicId; equalOrder becomes the
            // row, 0 when it is missing.
            emit node_created_received(
                value.value("nodeId").toString(), value.value("name").toString(),
                value.value("higherId").toString(), value.value("equalOrder").toInt());
            break;
        case create_failed:
            log("receive node create command failed with data: ");
            emit node_create_command_failed(topic);
            break;
        case node_renamed:
            log("receive node update command with data: ");
            // A rename's actionValue is the new name as a plain string, so it is read from msg
            // again; value is an empty object here.
            emit node_updated_received(topic, msg.value("actionValue").toString());
            break;
        case rename_failed:
            log("receive node update command failed with data: ");
            emit node_update_command_failed(topic);
            break;
        case node_moved:
            log("receive node move command with data: ");
            emit node_moved_received(value.value("nodeId").toString(),
                                     value.value("higherId").toString(),
                                     value.value("equalOrder").toInt());
            break;
        case move_failed:
            log("receive node move command failed with data: ");
            emit node_move_command_failed(topic);
            break;
        default:
            break;
    }
}

bool meeting_minutes_service::send_node_create_command(const QString& name, const QString& nodeId,
                                                       const QString& parentNodeId,
                                                       const QString& beforeNodeId, int order) {
    // The created node also names the meeting node it is mounted on, taken from the link; the move
    // command sends no such field.
    return send_command("createSummary",
                        {QJsonObject{{"nodeId", nodeId},
                                     {"mountMeetingNodeId", m_link->node_id()},
                                     {"name", name},
                                     {"parentNodeId", parentNodeId},
                                     {"beforeNodeId", beforeNodeId},
                                     {"equalOrder", order}}},
                        "create");
}

bool meeting_minutes_service::send_node_move_command(const QString& nodeId,
                                                     const QString& parentNodeId, int order,
                                                     const QString& beforeNodeId) {
    return send_command("moveSummary",
                        {QJsonObject{{"nodeId", nodeId},
                                     {"parentNodeId", parentNodeId},
                                     {"beforeNodeId", beforeNodeId},
                                     {"equalOrder", order}}},
                        "move");
}

bool meeting_minutes_service::send_node_delete_command(const QString& nodeId) {
    // Delete and rename pass plain values by position, where create and move pass one object with
    // named fields.
    return send_command("deleteSummary", {nodeId}, "delete");
}

bool meeting_minutes_service::send_node_update_command(const QString& nodeId, const QString& name) {
    return send_command("updateSummaryName", {nodeId, name}, "update");
}

bool meeting_minutes_service::send_command(const QString& command, const QJsonArray& values,
                                           const char* what) {
    // The session id must stay first: loggable() masks only the first parameter. Renaming "n1" to
    // "Plan" gives the params [session id, "n1", "Plan"].
    QJsonArray params{m_link->session_id()};
    // Appended one by one, because appending the array as a whole would nest it as a single
    // parameter.
    for (const QJsonValue& value : values) params.append(value);
    const QJsonObject frame{{"event", "on_meeting_minutes_command"},
                            {"data", QJsonObject{{"command", command}, {"params", params}}}};
    // Without a front-end the edit never reaches the server: the caller undoes it.
    const bool sent = m_link->send_command(indented(frame));
    if (!sent)
        m_logger->warn(QString("lost node %1 command, no host client: ").arg(what) +
                       loggable(frame));
    m_logger->debug(QString("send node %1 command with data: ").arg(what) + loggable(frame));
    return sent;
}

}  // namespace mardusk::velorin::service
