/*
 * Runs the user's session with the engine: set-up, login, entering and leaving a topic, the
 * conference beside it, and recovery after a session error. An entry fills a new room in
 * open_entry, makes the engine's joins on a one-thread pool in join_entry, and ends in
 * finish_entry back on the service's thread. A number under m_entryLock ties these steps together:
 * a close, a newer entry or the quit raises it, and work holding an old number gives up. The ids a
 * reconnect needs are kept under m_idsLock, apart from m_room, which has no lock here. Login has
 * to come before an entry.
 */
#include "service/mediaboardsvc.h"

#include "io/velorin_business_interface.h"
#include "io/velorin_initialize_interface.h"
#include "io/velorin_network_interface.h"
#include "io/velorin_render_interface.h"
#include "model/room.h"
#include "model/user.h"
#include "service/chatsvc.h"
#include "service/login_result.h"
#include "service/meetingsvc.h"
#include "service/whiteboardsvc.h"
#include "util/app_paths.h"
#include "util/application_quit.h"
#include "util/logger.h"
#include "util/proxy_settings.h"
#include "util/server_settings.h"
#include "util/settings_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QUrl>

#include <cmath>

namespace mardusk::velorin::service {

namespace {

using VLIO::VelorinInitializeInterface;

// Splits an address into the scheme, host and port that the engine takes as separate texts. An
// address with port 8443 hands over "8443"; one that names no port hands over "-1", the default
// given to url.port.
void set_server(const char* name, const QString& address) {
    const QUrl url(address, QUrl::TolerantMode);
    VelorinInitializeInterface::setServer(name, url.scheme().toUtf8().constData(),
                                          url.host(QUrl::FullyDecoded).toUtf8().constData(),
                                          QByteArray::number(url.port(-1)).constData());
}

// Milliseconds since 1970 from the server's number; 0 (no known opening) for anything that is no
// instant between 1970 and the year 9999.
qint64 open_time(const QJsonValue& value) {
    constexpr double kLatest = 253402300799999.0;
    const double ms = value.toDouble();
    // The range is tested before the cast, since converting a double that does not fit qint64 is
    // undefined. A missing or non-numeric value reads as 0 and stays 0; -5 gives 0, and
    // 1700000000000.7 gives 1700000000000.
    return std::isfinite(ms) && ms > 0 && ms <= kLatest ? static_cast<qint64>(ms) : 0;
}

// The engine takes a plain function, so the call is handed to the single instance. Both arguments
// are dropped: whatever the error, it is treated as a lost session.
void on_session_error(const char*, int) {
    mediaboardsvc::instance()->handle_session_aborted();
}

// An id as it arrives: a text, or a number kept whole up to 64 bits (a double would round it,
// an int cut it).
QString id_text(const QJsonValue& value) {
    if (value.isString()) return value.toString();
    // A missing or null value converts to 0, so an absent roomId becomes the text "0", not an
    // empty one.
    return QString::number(value.toVariant().toLongLong());
}

}  // namespace

// The first call builds the service and so sets up the engine; the language runs that construction
// once even when several threads call together.
mediaboardsvc* mediaboardsvc::instance() {
    static mediaboardsvc service;
    return &service;
}

mediaboardsvc::mediaboardsvc()
    : m_room(std::make_unique<model::room>()), m_logger(util::logger::make("mediaboardsvc")) {
    configure_engine();
    register_callbacks();
    // Cleared before the service goes: the conference's engine threads report through it.
    m_conference.set_microphone_listener(
        [this](bool available) { emit microphone_changed(available); });
    // With a single thread, entries run strictly in turn: the undoing of an abandoned entry is
    // over before the next one joins.
    m_entries.setMaxThreadCount(1);
    // finish_entry starts this timer with the longest wait and board_presented restarts it with 0,
    // so whichever comes first sets the conference up, once for the entry.
    m_conferenceWait.setSingleShot(true);
    connect(&m_conferenceWait, &QTimer::timeout, this, &mediaboardsvc::join_conference);
    if (const auto* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &mediaboardsvc::shut_down);
}

mediaboardsvc::~mediaboardsvc() {
    m_conference.set_microphone_listener({});
}

// Hands over the configuration files, servers and proxy first and calls initialize last. The
// server and proxy settings are read anew at each call, so reinitialize picks up changes.
void mediaboardsvc::configure_engine() {
    const QString config = util::config_dir();
    VelorinInitializeInterface::setConfig("LogService",
                                          util::local_path(config + "logService.json").c_str());
    VelorinInitializeInterface::setConfig(
        "LocalInputChain", util::local_path(config + "localInputChain.json").c_str());
    VelorinInitializeInterface::setConfig(
        "RemoteInputChain", util::local_path(config + "remoteInputChain.json").c_str());
    const util::server_settings servers = util::load_server_settings();
    if (!servers.tls_ca_file.isEmpty())
        VelorinInitializeInterface::setConfig("TlsCaFile",
                                              util::local_path(servers.tls_ca_file).c_str());
    set_server("sdk", servers.sdk);
    set_server("sdkapi", servers.sdkapi);
    set_server("file", servers.file);
    set_server("biz", servers.biz);
    apply_proxy();
    VelorinInitializeInterface::initialize();
}

void mediaboardsvc::register_callbacks() {
    VLIO::VelorinBusinessInterface::setChatMessageCallback(&chatsvc::on_engine_chat_message);
    VLIO::VelorinBusinessInterface::setChatMessageAckCallback(&chatsvc::on_engine_chat_ack);
    VLIO::VelorinNetworkInterface::setSessionErrorCallback(&on_session_error);
}

// Type 0 is http, any other number socks5. The disabled case resets the engine instead of merely
// returning, because an earlier call may have set a proxy.
void mediaboardsvc::apply_proxy() {
    const util::proxy_settings proxy = util::proxy_settings::read(util::load_global_settings());
    if (!proxy.enabled) {
        VelorinInitializeInterface::resetServerInfo();
        return;
    }
    VelorinInitializeInterface::setServerInfo(proxy.type != 0 ? "socks5" : "http",
                                              proxy.address.toStdString(),
                                              std::to_string(proxy.port));
}

// Returns the engine's status unchanged. On anything but login_succeeded the stored ids and
// m_loggedIn stay as they were; even session_already_registered counts as a failure here, though
// reconnect accepts it.
int mediaboardsvc::login(const QString& accountId, const QString& sessionId) {
    const int status =
        VLIO::VelorinBusinessInterface::login(accountId.toStdString(), sessionId.toStdString());
    if (status != login_succeeded) return status;
    {
        std::lock_guard<std::mutex> hold(m_idsLock);
        m_accountId = accountId;
        m_sessionId = sessionId;
    }
    // Set once the ids are stored, so a session error handled from here on finds them for its
    // reconnect.
    m_loggedIn = true;
    VelorinInitializeInterface::setConfig(
        "CacheDir", util::local_path(QDir::toNativeSeparators(util::cache_dir())).c_str());
    return status;
}

// m_loggedIn is cleared first: a retry then ends itself, and a reconnect in the middle of its
// login sees the change and logs out again. The stored ids are kept.
void mediaboardsvc::end_session() {
    m_loggedIn = false;
    m_retries.stop();
    VLIO::VelorinBusinessInterface::logout();
}

void mediaboardsvc::logout() {
    end_session();
    util::reset_session_data();
}

// The order matters. Session errors are cut off first so that none starts a reconnect during the
// quit; the raised entry number then makes a pending entry undo itself; the conference and the
// session end before the wait for the entry thread.
void mediaboardsvc::shut_down() {
    VLIO::VelorinNetworkInterface::clearSessionErrorCallback(&on_session_error);
    next_entry();
    // A join under way ends here; a reply still on its way then starts nothing, and none reaches
    // this service.
    leave_conference();
    m_conference.set_microphone_listener({});
    // The wait is bounded, so a reply that never comes delays the quit but does not hang it.
    if (!m_conference.wait_for_replies(kLongestWaitForReplies))
        m_logger->debug("conference replies still awaited at the quit");
    end_session();
    // The pool's task uses this object, so it has to end before the service is destroyed.
    wait_for_entries();
}

// done gets the outcome, but is not called at all when the entry is overtaken by a close, another
// entry or the quit.
void mediaboardsvc::enter_mediaboard(const QJsonObject& params, std::function<void(bool)> done) {
    join_entry(open_entry(params), std::move(done));
}

unsigned mediaboardsvc::open_entry(const QJsonObject& params) {
    emit on_joining_room();
    // Raised before the room is replaced: a join still running for the earlier entry is outdated
    // from here and cannot finish into the new room.
    const unsigned entry = next_entry();
    const QString topicId = params.value("topicId").toString();
    const QString roomId = id_text(params.value("roomId"));
    m_room = std::make_unique<model::room>();
    m_room->set_subject(params.value("subject").toString());
    m_room->set_room_id(roomId);
    m_room->set_topic_id(topicId);
    m_room->set_support_live_stream(params.value("supportLiveStream").toInt() != 0);
    m_room->set_author_id(params.value("authorId").toString());
    for (const QJsonValue& member : params.value("userList").toArray())
        m_room->add_user(model::user::from_json(member.toObject()));
    // Comes after the user list, because it looks the members up among these users to give them
    // their roles and titles.
    init_meeting_mode(params.value("meetingInfo").toObject());
    return entry;
}

void mediaboardsvc::join_entry(unsigned entry, std::function<void(bool)> done) {
    // Overtaken by a close, another entry or the quit: the room is no longer this entry's.
    if (!current_entry(entry) || util::quit_begun()) return;
    // Without a session the board would open with nothing to show or send.
    if (!m_loggedIn) {
        // On this path done runs before join_entry returns; after a real join it is called later,
        // through the event queue.
        m_logger->debug("enter_mediaboard refused: not logged in");
        finish_entry(entry, false, done);
        return;
    }
    // The ids are copied into the task, since m_room may be replaced while it runs; the undoing
    // below must leave the topic that this entry joined, not a later one.
    m_entries.start([this, entry, done, topic = topic_id().toStdString(),
                     session = session_id().toStdString(), chatRoom = room_id().toStdString()] {
        const bool joined = VLIO::VelorinBusinessInterface::joinTopic(topic.c_str());
        // The topic's join alone decides the outcome; nothing is read back from the chat room's.
        if (joined) VLIO::VelorinBusinessInterface::joinChatRoom(session, chatRoom);
        if (current_entry(entry)) {
            // finish_entry changes the room and emits signals, so it is queued to the service's
            // thread. It checks the number again there, as a close can come between the two
            // checks.
            QMetaObject::invokeMethod(
                this, [this, entry, joined, done] { finish_entry(entry, joined, done); },
                Qt::QueuedConnection);
            return;
        }
        // Left meanwhile, perhaps before the join ended: undone here, before any later entry.
        if (!joined) return;
        VLIO::VelorinBusinessInterface::leaveTopic(topic.c_str());
        VLIO::VelorinBusinessInterface::leaveChatRoom(session, chatRoom);
    });
}

void mediaboardsvc::finish_entry(unsigned entry, bool joined,
                                 const std::function<void(bool)>& done) {
    // A quit that came meanwhile leaves the topic with the session: the board never opens.
    if (!current_entry(entry) || util::quit_begun()) return;
    if (!joined) {
        // The accessors then answer from an empty room.
        m_room = std::make_unique<model::room>();
        // With no joined topic on record, a later reconnect renews the login alone.
        set_joined({}, {});
        done(false);
        return;
    }
    // Recorded before the signals go out, so a session lost from here on is restored together with
    // this topic.
    set_joined(m_room->topic_id(), m_room->room_id());
    emit on_join_room();
    emit on_meeting_mode_ready();
    // The conference set-up is put off until the board's first frame, but no longer than this, so
    // it also starts when no frame is reported.
    m_conferenceWait.start(kLongestWaitForFirstFrame);
    // The connection belongs to this room object and ends with it, so each entry connects its own.
    connect(m_room.get(), &model::room::subject_changed, this, &mediaboardsvc::subject_changed);
    done(true);
}

// Outdates the numbers handed out before: with entry 4 under way, a close makes the number 5 and
// current_entry(4) turns false. close and shut_down want just that effect and ignore the result.
unsigned mediaboardsvc::next_entry() {
    std::lock_guard<std::mutex> hold(m_entryLock);
    return ++m_entry;
}

bool mediaboardsvc::current_entry(unsigned entry) const {
    std::lock_guard<std::mutex> hold(m_entryLock);
    return entry == m_entry;
}

// Both ids change under one lock, so a reconnect cannot pair one entry's topic with another's chat
// room.
void mediaboardsvc::set_joined(const QString& topicId, const QString& chatRoomId) {
    std::lock_guard<std::mutex> hold(m_idsLock);
    m_joinedTopic = topicId;
    m_joinedChatRoom = chatRoomId;
}

// The number is raised first, so a join still running undoes itself. The room object stays, and
// the accessors go on answering from it until it is replaced.
void mediaboardsvc::close() {
    next_entry();
    leave_conference();
    VLIO::VelorinBusinessInterface::leaveTopic(topic_id().toStdString().c_str());
    VLIO::VelorinBusinessInterface::leaveChatRoom(session_id().toStdString(),
                                                  room_id().toStdString());
    set_joined({}, {});
    whiteboardsvc::instance()->reset_status();
}

// Blocks until the pool is idle; a finish_entry it has queued may still be waiting in the event
// queue afterwards.
void mediaboardsvc::wait_for_entries() {
    m_entries.waitForDone();
}

// Fills the current room in place, at an entry and again when meeting mode is entered. An empty
// object turns the permission mode off, sets the open time to 0, empties the node and touches no
// user.
void mediaboardsvc::init_meeting_mode(const QJsonObject& data) {
    m_logger->debug("calling init_meeting_mode with data: " +
                    util::loggable_json(QString::fromUtf8(QJsonDocument(data).toJson())));
    m_room->set_permission_mode(data.value("onPermission").toInt() != 0);
    m_room->set_open_time(open_time(data.value("openTime")));
    const QJsonObject node = data.value("node").toObject();
    m_room->set_node_id(node.value("nodeId").toString());
    m_room->set_node_name(node.value("name").toString());
    for (const QJsonValue& entry : data.value("members").toArray()) {
        const QJsonObject member = entry.toObject();
        const auto found = m_room->find_or_clone_user(member.value("accountId").toString());
        if (!found) continue;
        found->set_role(static_cast<unsigned>(member.value("modeRoleType").toInt()));
        found->set_company_name(member.value("companyName").toString());
        found->set_job_title(member.value("honor").toString());
        found->set_session_id(member.value("sessionId").toString());
    }
}

// A known user has at most the online state changed, so a role or title set earlier survives; an
// entry without isOnline changes nothing. Unknown accounts are added, and nobody is removed for
// being absent from the list.
void mediaboardsvc::merge_participants(const QJsonArray& list) {
    for (const QJsonValue& entry : list) {
        const QJsonObject data = entry.toObject();
        const QString accountId = data.value("accountId").toString();
        if (const auto known = m_room->find_user(accountId)) {
            if (data.contains("isOnline")) known->set_online(data.value("isOnline").toInt() != 0);
            continue;
        }
        m_room->add_user(model::user::from_json(data));
    }
}

// Chains two requests, opening the mode and then fetching its info; a step that fails reports
// state false and the following ones do not run.
void mediaboardsvc::enter_meeting_mode(std::function<void(QJsonObject)> done) {
    meetingsvc::instance()->open_meeting_mode([this, done](const QJsonObject& opened) {
        if (!opened.value("state").toBool()) return done({{"state", false}});
        emit on_enter_meeting_mode();
        meetingsvc::instance()->get_meeting_mode_info([this, done](const QJsonObject& info) {
            if (!info.value("state").toBool()) return done({{"state", false}});
            init_meeting_mode(info.value("result").toObject());
            emit on_meeting_mode_ready();
            done({{"state", true}});
            join_conference();
            VLIO::VelorinRenderInterface::clearScreens();
        });
    });
}

// The local steps do not depend on the reply: roles, conference and screens are cleared even if
// the server answers with state false, which is merely passed to done.
void mediaboardsvc::leave_meeting_mode(std::function<void(QJsonObject)> done) {
    m_logger->debug("calling leave_meeting_mode");
    meetingsvc::instance()->quit_meeting_mode([done](const QJsonObject& reply) {
        done({{"state", reply.value("state").toBool()}});
    });
    m_room->clear_roles();
    leave_conference();
    VLIO::VelorinRenderInterface::clearScreens();
    emit on_leave_meeting_mode();
}

void mediaboardsvc::reinitialize() {
    configure_engine();
    register_callbacks();
}

// Leaves no topic itself. close takes the ids to leave from the room, so it has to come before
// this.
void mediaboardsvc::reset_room() {
    m_room = std::make_unique<model::room>();
}

void mediaboardsvc::join_conference() {
    // enter_meeting_mode calls this directly; a wait still running would otherwise fire later and
    // join a second time.
    m_conferenceWait.stop();
    if (util::quit_begun()) return;
    // The start-up's phases are read from the log's time stamps.
    m_logger->debug("conference set-up starts");
    emit on_joining_conference();
    m_conference.join_channel(topic_id().toStdString());
    m_logger->debug("conference set-up handed to its threads");
}

void mediaboardsvc::leave_conference() {
    // Without this, a board closed before its first frame would still join the conference when the
    // wait runs out.
    m_conferenceWait.stop();
    m_conference.leave_channel();
}

void mediaboardsvc::board_presented() {
    // Later frames would only put the set-up off again.
    if (!m_conferenceWait.isActive() || m_conferenceWait.interval() == 0 || util::quit_begun())
        return;
    m_logger->debug("board's first frame on the screen");
    // Runs the set-up on a later pass of the event loop, not inside this call. The interval is now
    // 0, by which the test above knows a first frame has been seen.
    m_conferenceWait.start(0);
}

bool mediaboardsvc::has_other_online_user() const {
    const QString self = account_id();
    for (const auto& member : m_room->users())
        if (member->is_online() && member->account_id() != self) return true;
    return false;
}

// The first attempt runs right here on the caller's thread, and retries are scheduled if it fails.
// exchange tests and sets the flag in one step, so of two errors arriving together one goes on.
void mediaboardsvc::handle_session_aborted() {
    // The session reports the failure of a reconnect's own login as another error, also after
    // the login returned: the reconnect under way, or the schedule of retries, goes on.
    if (!m_loggedIn || m_retries.active() || m_reconnecting.exchange(true)) return;
    if (reconnect())
        m_retries.stop();
    else
        m_retries.start([this] { return try_reconnect(); });
    // Cleared after the retries are started, so an error arriving in between still meets the flag.
    m_reconnecting = false;
}

// True means nothing is left to retry, which includes a user who has logged out; false asks for
// another attempt, also when one is already under way.
bool mediaboardsvc::try_reconnect() {
    if (!m_loggedIn) return true;
    if (m_reconnecting.exchange(true)) return false;
    const bool back = reconnect();
    m_reconnecting = false;
    return back;
}

// Works on copies of the ids instead of m_room. Returns false when the login or the topic's join
// fails, so that both are tried again.
bool mediaboardsvc::reconnect() {
    QString accountId, sessionId, topicId, chatRoomId;
    {
        std::lock_guard<std::mutex> hold(m_idsLock);
        accountId = m_accountId;
        sessionId = m_sessionId;
        topicId = m_joinedTopic;
        chatRoomId = m_joinedChatRoom;
    }
    m_logger->debug(
        QString("handle session_aborted: trying to reconnect with userid [%1], sessionid [%2]")
            .arg(accountId, util::masked(sessionId)));
    emit on_session_aborted();
    // The engine's own login: the ids are unchanged, and a user who logs out meanwhile stays out.
    const int status =
        VLIO::VelorinBusinessInterface::login(accountId.toStdString(), sessionId.toStdString());
    // An already registered session will do here: if an earlier attempt logged in but failed to
    // join the topic, the next login may answer 4 instead of 0, and the topic must still be tried.
    const bool loggedIn = status == login_succeeded || status == session_already_registered;
    if (!m_loggedIn) {
        // A logout ends the login it finds waiting; one that came before the login started
        // could not, and ends it here.
        if (loggedIn) VLIO::VelorinBusinessInterface::logout();
        m_logger->debug("reconnection abandoned: logged out");
        return true;
    }
    if (!loggedIn) {
        m_logger->debug("reconnection failed");
        return false;
    }
    m_logger->debug("handle session_aborted: connection reconnected successfully.");
    // No board open: the login was all there was to renew.
    if (topicId.isEmpty()) return true;
    if (!VLIO::VelorinBusinessInterface::joinTopic(topicId.toStdString().c_str())) {
        m_logger->debug("handle session_aborted: enter topic failed after reconnected");
        return false;
    }
    VLIO::VelorinBusinessInterface::joinChatRoom(sessionId.toStdString(), chatRoomId.toStdString());
    m_logger->debug("handle session_aborted: enter topic succeeded after reconnected");
    emit on_session_reconnected();
    return true;
}

// Returns a copy made under the lock, as login may replace the id meanwhile. After a logout it
// still gives the last account.
QString mediaboardsvc::account_id() const {
    std::lock_guard<std::mutex> hold(m_idsLock);
    return m_accountId;
}

QString mediaboardsvc::session_id() const {
    std::lock_guard<std::mutex> hold(m_idsLock);
    return m_sessionId;
}

// Reads m_room without a lock; reconnect uses the locked copy in m_joinedTopic instead.
QString mediaboardsvc::topic_id() const {
    return m_room->topic_id();
}

QString mediaboardsvc::room_id() const {
    return m_room->room_id();
}

QString mediaboardsvc::subject() const {
    return m_room->subject();
}

void mediaboardsvc::set_subject(const QString& subject) {
    m_room->set_subject(subject);
}

QString mediaboardsvc::node_id() const {
    return m_room->node_id();
}

// The list holds shared pointers, so users taken from it outlive a change of room.
QList<QSharedPointer<model::user>> mediaboardsvc::users() const {
    return m_room->users();
}

// Null when the account is not among the room's users, as in the empty room before an entry.
QSharedPointer<model::user> mediaboardsvc::self_user() const {
    return m_room->find_user(account_id());
}

QSharedPointer<model::user> mediaboardsvc::author_user() const {
    return m_room->author();
}

}  // namespace mardusk::velorin::service
