#pragma once

#include "service/api_svc_base.h"

#include <QJsonObject>
#include <QStringList>

#include <memory>

namespace mardusk::velorin::util {
class logger;
}

namespace mardusk::velorin::service {

// The meeting server's meeting and node calls, for the current room, and the meeting signals
// that host commands, engine callbacks and the user model raise.
class meetingsvc : public api_svc_base {
    Q_OBJECT
public:
    static meetingsvc* instance();

    void bull_meeting_speaker(const QString& speakerAccountId, callback done = {});
    void switch_permission_off(callback done = {});
    void switch_permission_on(callback done = {});
    void open_meeting_mode(callback done = {});
    void quit_meeting_mode(callback done = {});
    void get_meeting_mode_info(callback done = {});
    void request_meeting_speaker(callback done = {});
    void resign_speaker(callback done = {});
    void review_speaker_request(int meetingSpeakerRequestId, int reviewStatus, callback done = {});
    void kicked_out(const QStringList& members, callback done = {});
    void urge_one_urge(const QStringList& members, callback done = {});
    void get_invite_way(callback done = {});
    void export_meeting(callback done = {});
    void add_node_users(const QStringList& members, const QString& ps, callback done = {});
    void update_node_name(const QString& name, callback done = {});
    void get_invite_code(callback done = {});

    // Host commands: a participant joined; participants were removed (those in the room only).
    void process_new_participant(const QJsonObject& data);
    void process_kickedout(const QJsonObject& params);

signals:
    void on_permission_mode(bool enabled);
    void on_user_role_changed(QString userid, int role);
    void on_req_for_presenter(int srvreqid, QString requester_id);
    void on_invited(QString msg, QString superid, QString hostid);
    void on_new_participant(QString userid);
    void on_kickedout(QString userid);

private:
    meetingsvc();
    // The session and meeting ids first, then the call's own fields.
    void post_meeting(const QString& path, const form& extra, callback done);
    void post_node(const QString& path, const form& extra, callback done);

    std::shared_ptr<util::logger> m_logger;
};

}  // namespace mardusk::velorin::service
