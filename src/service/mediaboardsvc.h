#pragma once

#include "conference/conference_service.h"
#include "service/retry_schedule.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace mardusk::velorin::util {
class logger;
}

namespace mardusk::velorin::model {
class room;
class user;
}  // namespace mardusk::velorin::model

namespace mardusk::velorin::service {

// The application's session and room service: configures the engine the first time it is used,
// logs the account in to and out of the engine's meeting session, enters and leaves boards with
// their room model, and logs in again by itself when the session drops, retrying with growing
// delays until the service answers.
//
// Everything runs on the GUI thread except the entry's requests, the reconnect, which runs on the
// engine thread that reported the session error, and its retries on a thread of their own: the
// ids they write and the topic and chat room the reconnect re-enters are kept under a lock, and
// they never touch the room model.
class mediaboardsvc : public QObject {
    Q_OBJECT
public:
    // A failed reconnect is tried again after these delays, doubling from the first to the
    // longest, which then repeats until the service answers.
    static constexpr std::chrono::seconds kFirstRetryDelay{1};
    static constexpr std::chrono::seconds kLongestRetryDelay{30};
    // A board entered waits this long at most for its first frame before its conference starts:
    // a window never shown still joins.
    static constexpr std::chrono::milliseconds kLongestWaitForFirstFrame{1500};
    // At the quit, the conference's replies still on their way are waited for this long at most:
    // they start nothing after the leave, and a server that never answers holds no quit.
    static constexpr std::chrono::milliseconds kLongestWaitForReplies{3000};

    // The first call configures and initialises the engine.
    static mediaboardsvc* instance();
    ~mediaboardsvc() override;

    // The engine's login status (see login_result); the identities are kept only on success.
    int login(const QString& accountId, const QString& sessionId);
    // Ends the engine session and empties the session file.
    void logout();
    // Builds the room from the host's "enter_mediaboard" params and joins the topic and chat
    // room off this thread, which a stalled server would hold; `done` is told here whether the
    // board was entered: false (and an empty room) when the topic could not be joined, or
    // without a login. A close, another entry or the quit before the join ended drops the result,
    // and `done` is never told. The conference starts once the board is on the screen (see
    // board_presented).
    void enter_mediaboard(const QJsonObject& params, std::function<void(bool)> done);
    // The same in two halves: the room at once, the join once `join_entry` is called with the
    // entry that `open_entry` returned; nothing, when a close or another entry came meanwhile.
    unsigned open_entry(const QJsonObject& params);
    void join_entry(unsigned entry, std::function<void(bool)> done);
    // Leaves the topic and the chat room and resets the board facade; the room stays. An entry
    // still under way is left as soon as its join ends.
    void close();
    // Waits until no entry's join or stale leave runs any more, however long its server holds
    // it: for the quit, and for whoever must know the engine's topic settled after a close.
    void wait_for_entries();
    void init_meeting_mode(const QJsonObject& data);
    // Hands the proxy of "settings.json" to the engine's transfers.
    void apply_proxy();
    // An engine participant list: online states of known accounts, new participants added.
    void merge_participants(const QJsonArray& list);

    void enter_meeting_mode(std::function<void(QJsonObject)> done);
    void leave_meeting_mode(std::function<void(QJsonObject)> done);
    void reinitialize();
    void reset_room();
    bool has_other_online_user() const;
    // The current board's conference, joined with the topic as its channel.
    void join_conference();
    // Also cancels a join still waiting for the board's first frame.
    void leave_conference();
    // A frame of the board reached the screen: a conference waiting for it starts on the event
    // loop's next turn, so that its set-up on this thread holds back no frame already drawn.
    // Once the quit has begun, no conference starts.
    void board_presented();
    ::velorin::conference::conference_service& conference() { return m_conference; }

    // The engine's session-error callback, on the thread that reported it.
    void handle_session_aborted();

    QString account_id() const;
    QString session_id() const;
    // Never null: an empty room before the first entry and after a failed one.
    model::room* current_room() const { return m_room.get(); }
    QString topic_id() const;
    QString room_id() const;
    QString subject() const;
    void set_subject(const QString& subject);
    QString node_id() const;
    QList<QSharedPointer<model::user>> users() const;
    QSharedPointer<model::user> self_user() const;
    QSharedPointer<model::user> author_user() const;

signals:
    void on_joining_room();
    void on_join_room();
    void on_user_online_status_changed(QString userid, bool is_online);
    void on_meeting_mode_ready();
    void on_enter_meeting_mode();
    void on_leave_meeting_mode();
    void on_enter_meeting_mode_passively();
    void on_session_aborted();
    void on_session_reconnected();
    // The conference's set-up starts, on this thread.
    void on_joining_conference();
    void subject_changed(QString subject);
    // Whether the conference has a microphone to send from; emitted on the engine's thread.
    void microphone_changed(bool available);

private:
    mediaboardsvc();
    void configure_engine();
    void register_callbacks();
    // The engine session ends and no reconnect follows; the session file is left as it is.
    void end_session();
    // At the application's quit, while it still runs: the engine outlives this service and
    // reports its session's close from its own thread, so the service stops listening first, and
    // the conference is left before this service goes.
    void shut_down();
    // The end of an entry, on this thread; nothing when a later entry or a close overtook it.
    void finish_entry(unsigned entry, bool joined, const std::function<void(bool)>& done);
    // Makes every entry under way stale; the new entry's number.
    unsigned next_entry();
    bool current_entry(unsigned entry) const;
    // The topic and chat room to re-enter after a reconnect.
    void set_joined(const QString& topicId, const QString& chatRoomId);
    // One reconnect unless another is under way; true once logged in again and back in the
    // topic (or when there is nothing left to reconnect).
    bool try_reconnect();
    bool reconnect();

    // Guards the four ids below, which the reconnect reads and writes on an engine thread.
    mutable std::mutex m_idsLock;
    QString m_accountId;
    QString m_sessionId;
    QString m_joinedTopic;
    QString m_joinedChatRoom;
    std::unique_ptr<model::room> m_room;
    // Numbers the entries: a close or a later entry makes an earlier one's result stale.
    mutable std::mutex m_entryLock;
    unsigned m_entry = 0;
    std::atomic<bool> m_loggedIn{false};
    // The session reports the failure of the reconnect's own login as another error; a second
    // login on the same session while the first still waits would race it.
    std::atomic<bool> m_reconnecting{false};
    std::shared_ptr<util::logger> m_logger;
    ::velorin::conference::conference_service m_conference;
    // Runs while an entered board's conference waits for its first frame.
    QTimer m_conferenceWait;
    // The entries' joins one after the other, so that a stale join is undone before the next
    // entry's; its thread ends (after the join under way) before the service goes.
    QThreadPool m_entries;
    // Last: its thread, which reconnects through this service, ends before anything else goes.
    retry_schedule m_retries{kFirstRetryDelay, kLongestRetryDelay};
};

}  // namespace mardusk::velorin::service
