#pragma once

#include "service/api_svc_base.h"

#include <QJsonObject>
#include <QString>

#include <memory>

namespace mardusk::velorin::util {
class logger;
}

namespace mardusk::velorin::service {

class minutes_link;

// The minutes panel's link to the server: the outline is read over REST, every local edit leaves
// as one "on_meeting_minutes_command" event over the host link, and the other participants'
// edits come back from the host as notices, raised here as signals. One per minutes panel.
class meeting_minutes_service : public api_svc_base {
    Q_OBJECT
public:
    // The only topic type whose notices concern the minutes.
    static constexpr int kMinutesTopicType = 6;

    // On the program's road: the host link and the board service's session.
    explicit meeting_minutes_service(QObject* parent = nullptr);
    meeting_minutes_service(std::unique_ptr<minutes_link> link, QObject* parent = nullptr);
    ~meeting_minutes_service() override;

    void get_list_by_node();

    // False when the command cannot reach the server now: it is lost.
    bool send_node_create_command(const QString& name, const QString& nodeId,
                                  const QString& parentNodeId, const QString& beforeNodeId,
                                  int order);
    bool send_node_move_command(const QString& nodeId, const QString& parentNodeId, int order,
                                const QString& beforeNodeId);
    bool send_node_delete_command(const QString& nodeId);
    bool send_node_update_command(const QString& nodeId, const QString& name);

signals:
    // The list request has gone out; its answer is one of the next two.
    void minutes_list_requested();
    // The minutes' root node. A list nested deeper than the JSON reader takes comes cut, its
    // root holding "cutObjects": how many topics were left out.
    void minutes_list_retrieved(QJsonObject data);
    void minutes_list_retrieve_failed();
    void node_create_command_failed(QString id);
    void node_update_command_failed(QString id);
    void node_delete_command_failed(QString id);
    void node_move_command_failed(QString id);
    void node_created_received(QString id, QString content, QString parentid, int row);
    void node_updated_received(QString id, QString content);
    void node_deleted_received(QString id);
    void node_moved_received(QString id, QString dstparentid, int dstrow);
    // The server's answer to an own command about that node: applied, or refused.
    void own_command_answered(QString id, bool applied);
    // The road to the server is back after a drop: notices sent meanwhile were lost, and so may
    // be the answers to commands sent before it.
    void link_restored();

private slots:
    void handle_received_minutes_msg(QJsonObject msg);

private:
    void listen();
    bool send_command(const QString& command, const QJsonArray& values, const char* what);
    // A notice or frame as it may be logged: session ids masked.
    static QString loggable(const QJsonObject& object);

    std::unique_ptr<minutes_link> m_link;
    std::shared_ptr<util::logger> m_logger;
};

}  // namespace mardusk::velorin::service
