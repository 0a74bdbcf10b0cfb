/*
 * Posts meeting and node calls to the server and raises signals for participants who join or are
 * removed. The public calls differ in path and extra fields; post_meeting and post_node put the
 * board service's current ids in front and pass the callback on. The two process methods work the
 * other way round, taking host data and checking or changing the current room before they emit.
 */
#include "service/meetingsvc.h"

#include "model/room.h"
#include "service/mediaboardsvc.h"
#include "util/logger.h"

#include <QJsonArray>

namespace mardusk::velorin::service {

// Built on the first call and shared from then on; the language makes that first construction
// thread-safe.
meetingsvc* meetingsvc::instance() {
    static meetingsvc service;
    return &service;
}

meetingsvc::meetingsvc() : m_logger(util::logger::make("meetingsvc")) {}

// The ids are read at the time of the call, so a request goes to the board current at that moment,
// whose topic id serves as the meeting id. Switching permission on sends sessionId, meetingId and
// then on=1.
void meetingsvc::post_meeting(const QString& path, const form& extra, callback done) {
    const auto* board = mediaboardsvc::instance();
    post_form(path,
              form_body(form{{"sessionId", board->session_id()}, {"meetingId", board->topic_id()}} +
                        extra),
              std::move(done));
}

// As post_meeting, but addressed by the board's node id instead of its topic id.
void meetingsvc::post_node(const QString& path, const form& extra, callback done) {
    const auto* board = mediaboardsvc::instance();
    post_form(
        path,
        form_body(form{{"sessionId", board->session_id()}, {"nodeId", board->node_id()}} + extra),
        std::move(done));
}

void meetingsvc::bull_meeting_speaker(const QString& speakerAccountId, callback done) {
    post_meeting("/meeting/bullMeetingSpeaker", {{"speakerAccountId", speakerAccountId}},
                 std::move(done));
}

// Off and on share one path; only the "on" field, "0" or "1", tells them apart.
void meetingsvc::switch_permission_off(callback done) {
    post_meeting("/meeting/switchPermission", {{"on", "0"}}, std::move(done));
}

void meetingsvc::switch_permission_on(callback done) {
    post_meeting("/meeting/switchPermission", {{"on", "1"}}, std::move(done));
}

void meetingsvc::open_meeting_mode(callback done) {
    post_meeting("/meeting/openMeetingMode", {}, std::move(done));
}

void meetingsvc::quit_meeting_mode(callback done) {
    post_meeting("/meeting/quitMeetingMode", {}, std::move(done));
}

void meetingsvc::get_meeting_mode_info(callback done) {
    post_meeting("/meeting/getMeetingModeInfo", {}, std::move(done));
}

void meetingsvc::request_meeting_speaker(callback done) {
    post_meeting("/meeting/requestMeetingSpeaker", {}, std::move(done));
}

void meetingsvc::resign_speaker(callback done) {
    post_meeting("/meeting/resignSpeaker", {}, std::move(done));
}

// Form values are text, so both numbers are sent as decimal strings: request 12 with status 1
// becomes "12" and "1".
void meetingsvc::review_speaker_request(int meetingSpeakerRequestId, int reviewStatus,
                                        callback done) {
    post_meeting("/meeting/reviewSpeakerRequest",
                 {{"meetingSpeakerRequestId", QString::number(meetingSpeakerRequestId)},
                  {"reviewStatus", QString::number(reviewStatus)}},
                 std::move(done));
}

// The ids travel as one comma-separated field: "a" and "b" become "a,b", and an empty list sends
// an empty value.
void meetingsvc::kicked_out(const QStringList& members, callback done) {
    post_meeting("/meeting/kickedOut", {{"members", members.join(",")}}, std::move(done));
}

void meetingsvc::urge_one_urge(const QStringList& members, callback done) {
    post_meeting("/meeting/urgeOneUrge", {{"members", members.join(",")}}, std::move(done));
}

void meetingsvc::get_invite_way(callback done) {
    post_meeting("/meeting/getInviteWay", {}, std::move(done));
}

void meetingsvc::export_meeting(callback done) {
    post_meeting("/meeting/export", {}, std::move(done));
}

void meetingsvc::add_node_users(const QStringList& members, const QString& ps, callback done) {
    post_node("/node/addUser", {{"members", members.join(",")}, {"ps", ps}}, std::move(done));
}

void meetingsvc::update_node_name(const QString& name, callback done) {
    post_node("/node/updateName", {{"name", name}}, std::move(done));
}

void meetingsvc::get_invite_code(callback done) {
    post_node("/node/getInviteCode", {}, std::move(done));
}

// The user joins the room before the signal goes out, so a listener can already look the account
// id up there.
void meetingsvc::process_new_participant(const QJsonObject& data) {
    model::room* current = mediaboardsvc::instance()->current_room();
    const auto member = model::user::from_json(data);
    current->add_user(member);
    emit on_new_participant(member->account_id());
}

// Only announces the removal; the room is not changed here. Ids unknown to the room are skipped,
// and a missing "counterIds" reads as an empty array, so nothing is emitted.
void meetingsvc::process_kickedout(const QJsonObject& params) {
    model::room* current = mediaboardsvc::instance()->current_room();
    for (const QJsonValue& id : params.value("counterIds").toArray())
        if (current->find_user(id.toString())) emit on_kickedout(id.toString());
}

}  // namespace mardusk::velorin::service
