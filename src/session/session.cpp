#include "session/session.h"

#include "cache/resource_service.h"
#include "core/action/base_action.h"
#include "core/datamodel/document_info.h"
#include "core/datamodel/erased_strokes.h"
#include "core/hub/action_hub.h"
#include "core/hub/data_hub.h"
#include "core/hub/participant_registry.h"
#include "core/json_data.h"
#include "core/json_parse.h"
#include "io/app_notify.h"
#include "io/velorin_render_interface.h"
#include "io/velorin_service.h"
#include "session/message_codec.h"
#include "session/wire_escape.h"

#include <boost/format.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iostream>
#include <limits>
#include <vector>

namespace mardusk::whiteboard::service {
namespace {

const char* const kRegisterTemplate =
    "\n            {\n"
    "                \"command\": \"register\",\n"
    "                \"params\": [\"%1%\", \"%2%\"]\n"
    "            }\n        ";
const char* const kSyncActionTemplate =
    "\n            {\n"
    "                \"command\": \"sync_action\",\n"
    "                \"params\": [\"%1%\", \"%2%\", \"%3%\"]\n"
    "            }\n        ";
const char* const kChatMessageTemplate =
    "\n                {\n"
    "                    \"command\": \"chat_message\",\n"
    "                    \"params\": [\"%1%\", \"%2%\"]\n"
    "                }\n                ";
const char* const kSignalTemplate =
    "\n                {\n"
    "                    \"command\": \"signal\",\n"
    "                    \"params\" : [\"%1%\"]\n"
    "                }\n                ";

// Told once per loss of the link when drawing held meanwhile had to go.
const char* const kHeldTrimmedNotice = "网络断开期间的部分笔迹未能发送";
// Told at a loss when drawing written before it was forgotten unconfirmed for want of room: the
// service may not have read it, and nothing is left to tell or send again.
const char* const kUnconfirmedForgottenNotice = "断线前的部分笔迹可能未送达其他参会者";
// Told when the page read after a loss lacked strokes written before it. Either the service never
// read them, or someone erased them while this participant was away and its erasure never came
// here: the page cannot tell which. They are sent again, since drawing lost is worse than an
// erased stroke back, and the user is told.
const char* const kResentAfterLossNotice =
    "断线前的部分笔迹已重新发送，断线期间被他人擦除的可能重现";
// Told when the page read after a loss shows a widget moved before it neither where this
// participant's move put it nor where the move took it from: someone moved it meanwhile, or the
// move never arrived, and the page cannot tell which. Sent again, it could undo the other's.
const char* const kMoveGivenUpNotice = "断线前的部分移动可能未送达其他参会者";

// Message types of the "messageDefine" header.
enum message_type : int {
    kRegisterReply = 0,
    kMeeting = 2,
    kBoardSync = 3,
    kChat = 11,
    kResource = 13,
    kSignalling = 14,
    kSignal = 16,
};

// "type" or "subType": an integer that fits int. A larger one would be cut and dispatched as
// another message.
int messageCode(const nlohmann::json& value) {
    constexpr int64_t kLowest = std::numeric_limits<int>::min();
    constexpr int64_t kHighest = std::numeric_limits<int>::max();
    const bool fits = value.is_number_unsigned()
                          ? value.get<uint64_t>() <= static_cast<uint64_t>(kHighest)
                          : value.is_number_integer() && value.get<int64_t>() >= kLowest &&
                                value.get<int64_t>() <= kHighest;
    if (!fits) throw std::invalid_argument("type and subType must be integers that fit int");
    return value.get<int>();
}

// The REST replies count as a success only with a boolean true "state": anything else (the
// transfer client's own failure text has the number 0) would make the facade enter or leave a
// topic the server does not know about.
enum class rest_state { accepted, refused, unreadable };

// What a board action's header says of the frames of its action; nothing for a text that is not
// an action.
struct action_header {
    std::string id;
    bool fragment = false;
    bool more = false;
    int packetType = 0;
};

action_header header_of(const nlohmann::json& value) {
    action_header header;
    if (!value.is_object()) return header;
    const auto flag = [&](const char* key) {
        const auto found = value.find(key);
        return found != value.end() && found->is_boolean() && found->get<bool>();
    };
    const auto id = value.find("_id");
    if (id != value.end() && id->is_string()) header.id = id->get<std::string>();
    header.fragment = flag("isFragment");
    header.more = flag("hasMoreData");
    const auto type = value.find("packetType");
    if (type != value.end() && type->is_number_integer()) header.packetType = type->get<int>();
    return header;
}

action_header header_of(const std::string& action) {
    return header_of(nlohmann::json::parse(action, nullptr, false));
}

action_header header_of_frame(const std::string& frame) {
    return header_of(action_of_frame(frame));
}

// A cheap look before a parse: whether the text has a "packetType" of that type anywhere; the
// parse reads the one at its top. Every board message passes here; pages and text edits are rare,
// and a page is large.
bool names_packet(const std::string& text, int packetType) {
    static const std::string key = "\"packetType\"";
    const std::string type = std::to_string(packetType);
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        size_t next = text.find_first_not_of(" \t\r\n", at + key.size());
        if (next == std::string::npos || text[next] != ':') continue;
        next = text.find_first_not_of(" \t\r\n", next + 1);
        if (next != std::string::npos && text.compare(next, type.size(), type) == 0 &&
            (next + type.size() == text.size() ||
             !std::isdigit(static_cast<unsigned char>(text[next + type.size()]))))
            return true;
    }
    return false;
}

rest_state readState(const std::string& reply) {
    const nlohmann::json document = VLCore::parseJson(reply);
    if (!document.is_object() || !document.contains("state") || !document["state"].is_boolean())
        return rest_state::unreadable;
    return document["state"].get<bool>() ? rest_state::accepted : rest_state::refused;
}

}  // namespace

const char* const kBackpassFailureText =
    "\n                {\n                    \"state\":0\n                }\n                ";

std::string register_frame(const std::string& sessionId, const std::string& sender) {
    return (boost::format(kRegisterTemplate) % sessionId % sender).str();
}

std::string sync_action_frame(const std::string& topicId, const std::string& sessionId,
                              const std::string& packedAction) {
    return (boost::format(kSyncActionTemplate) % topicId % sessionId % packedAction).str();
}

std::string chat_message_frame(const std::string& sessionId, const std::string& packedMessage) {
    return (boost::format(kChatMessageTemplate) % sessionId % packedMessage).str();
}

bool is_sync_action_frame(const std::string& frame) {
    static const std::string prefix =
        std::string(kSyncActionTemplate).substr(0, std::string(kSyncActionTemplate).find('%'));
    return frame.compare(0, prefix.size(), prefix) == 0;
}

std::string signal_frame(const std::string& packedMessage) {
    return (boost::format(kSignalTemplate) % packedMessage).str();
}

session::session() : m_connection(std::make_shared<networking::websocket_connection>()) {
    if (const auto logService = VLIO::VelorinService::instance().getLogService())
        m_logger = logService->getLogger("session");
    m_connection->set_on_open([this] { send_register(); });
    m_connection->set_on_fail([this](const std::string& text) {
        m_status = kNetworkException;
        report_error(text);
    });
    m_connection->set_on_close([this](int code, const std::string& text) {
        // A close this session asked for keeps the status that explains it.
        if (code != 1000) m_status = kNetworkException;
        report_error(text);
    });
    m_connection->set_on_message([this](const std::string& text) { receive(text); });
}

session::~session() {
    logout();
    // The connection's threads may outlive the session: none may call into it any more.
    m_connection->clear_callbacks();
    for (auto* signal : {&on_attender_joined, &on_attender_left, &on_chat_message,
                         &on_chat_message_ack, &on_signal_message})
        signal->disconnect_all_slots();
    on_registered.disconnect_all_slots();
    on_error.disconnect_all_slots();
    on_spare1.disconnect_all_slots();
    on_spare2.disconnect_all_slots();
}

void session::set_limits(const session_limits& limits) {
    {
        std::lock_guard<std::mutex> guard(m_fieldsLock);
        m_limits = limits;
    }
    {
        std::lock_guard<std::mutex> guard(m_heldLock);
        m_maxHeldActions = limits.held_actions;
        m_maxHeldBytes = limits.held_bytes;
    }
    m_connection->set_limits(limits.connection);
}

int session::login(const std::string& sender, const std::string& sessionId,
                   const std::string& token) {
    if (m_registered) return kAlreadyRegistered;
    auto& service = VLIO::VelorinService::instance();
    const VLIO::ServerInfo sdk = service.getSdkServer();
    const VLIO::ServerInfo sdkApi = service.getSdkApiServer();
    std::chrono::milliseconds loginLimit;
    {
        std::lock_guard<std::mutex> guard(m_fieldsLock);
        m_sender = sender;
        m_sessionId = sessionId;
        m_token = token;
        m_restScheme = sdkApi.scheme;
        m_restHost = sdkApi.host;
        m_restPort = sdkApi.port;
        loginLimit = m_limits.login;
    }
    m_mask.learn(sessionId);

    std::unique_lock<std::mutex> lock(m_mutex);
    m_status = kRegistered;
    const unsigned start = m_events;
    m_connection->connect(sdk.scheme + "://" + sdk.host + ":" + sdk.port + m_path);
    // An error that leaves the status at 0 (a close with 1000 before any reply) answers
    // nothing: only a reply or a status that explains the failure ends the wait.
    const auto answered = [&] {
        return m_events != start && (m_status != kRegistered || m_registered);
    };
    if (!m_wake.wait_for(lock, loginLimit, answered)) {
        m_status = kRegisterTimeout;
        m_connection->close();
    }
    return m_status;
}

void session::logout() {
    bool wasRegistered = false;
    {
        std::lock_guard<std::mutex> guard(m_heldLock);
        m_holding = false;
        m_heldActions.clear();
        m_heldHeads = 0;
        m_heldBytes = 0;
        m_trimmedSinceLoss = false;
        m_cutActions.clear();
        m_unconfirmed.clear();
        m_ownErasures.clear();
        // Not registered from here on: a login right after must not wait for the close to be
        // reported, and an action the closing connection refuses is not kept.
        wasRegistered = m_registered.exchange(0);
    }
    {
        // A login waiting for its reply ends now: left waiting, it would hold its connection
        // open for the whole login limit and, timing out, close a later login's connection.
        std::lock_guard<std::mutex> guard(m_mutex);
        if (!wasRegistered && m_status != kRegistered) return;
        m_status = kLoggedOut;
        ++m_events;
    }
    m_connection->close();
    m_wake.notify_all();
}

void session::send_register() {
    std::string frame;
    {
        std::lock_guard<std::mutex> guard(m_fieldsLock);
        frame = register_frame(json_escape(m_sessionId), json_escape(m_sender));
    }
    queue_frame(frame);
}

int session::send_action(const std::string& action) {
    if (writesInfo()) {
        m_mask.learn(VLIO::VelorinService::instance().getSessionId().str());
        m_logger->info("session send action:%s\n", m_mask.apply(action).c_str());
    }
    std::string topicId, sessionId;
    {
        std::lock_guard<std::mutex> guard(m_fieldsLock);
        topicId = m_topicId;
        sessionId = m_sessionId;
    }
    m_ownErasures.note(action);
    std::string frame =
        sync_action_frame(json_escape(topicId), json_escape(sessionId), compress_message(action));
    const auto held = [&] {
        const action_header header = header_of(action);
        return held_action{std::move(frame), header.id, header.fragment, header.more};
    };
    // Whether the frame waits with the held ones, and whether that began the loss's trimming.
    bool waits = false;
    bool trimmed = false;
    {
        std::lock_guard<std::mutex> guard(m_heldLock);
        // The header is read only while frames are held or actions were cut short.
        if (m_holding || !m_cutActions.empty() || m_unconfirmed.awaits_page()) {
            const action_header header = header_of(action);
            held_action named{std::move(frame), header.id, header.fragment, header.more};
            // A head begins its action: an earlier one of that id and kind, cut short or awaiting
            // its page, claims none of the frames that follow, which leave with this one instead.
            if (!named.fragment) forget_earlier(named.id, header.packetType);
            if (cut_short(named)) {
                // Its last frame: nothing more of it will come.
                if (!named.more)
                    m_cutActions.erase(
                        std::find(m_cutActions.begin(), m_cutActions.end(), named.id));
                return 0;
            }
            // A later frame of an action the next page is to settle leaves with it, whole: sent
            // now, it would be a tail whose earlier part the service may never have read.
            if (m_unconfirmed.adopt(named.frame, named.id, named.fragment)) return 0;
            waits = m_holding;
            if (waits)
                trimmed = hold(std::move(named));
            else
                frame = std::move(named.frame);
        }
        // Queued and remembered as written under the lock: a loss reported in between would take
        // the written ones without it, and a stroke the service never read would not leave again.
        // Refused, the connection ended under it before its loss was reported: it waits with the
        // held ones.
        if (!waits && !write_action(frame) && (m_holding || m_registered)) trimmed = hold(held());
    }
    // Told outside the lock: the application's hook is no part of the session.
    if (trimmed) notify_toast(kHeldTrimmedNotice);
    return 0;
}

bool session::write_action(const std::string& frame) {
    if (!queue_frame(frame)) return false;
    m_unconfirmed.add(frame);
    return true;
}

bool session::hold(held_action action) {
    tally(action, true);
    m_heldActions.push_back(std::move(action));
    return trim_held();
}

void session::tally(const held_action& action, bool added) {
    const size_t heads = action.fragment ? 0 : 1;
    m_heldHeads = added ? m_heldHeads + heads : m_heldHeads - heads;
    m_heldBytes = added ? m_heldBytes + action.frame.size() : m_heldBytes - action.frame.size();
}

void session::forget_earlier(const std::string& id, int packetType) {
    m_cutActions.erase(std::remove(m_cutActions.begin(), m_cutActions.end(), id),
                       m_cutActions.end());
    m_unconfirmed.forget(id, packetType);
}

bool session::cut_short(const held_action& action) const {
    return action.fragment &&
           std::find(m_cutActions.begin(), m_cutActions.end(), action.id) != m_cutActions.end();
}

bool session::trim_held() {
    bool trimmed = false;
    while (!m_heldActions.empty() &&
           (m_heldHeads > m_maxHeldActions || m_heldBytes > m_maxHeldBytes)) {
        drop_oldest_action();
        trimmed = true;
    }
    if (!trimmed || m_trimmedSinceLoss) return false;
    m_trimmedSinceLoss = true;
    if (m_logger) m_logger->warning("session held too many actions: the oldest dropped whole\n");
    return true;
}

void session::drop_oldest_action() {
    // A tail whose head already left goes only when nothing else is held: the others have read
    // the head and wait for the rest.
    auto frame = std::find_if(m_heldActions.begin(), m_heldActions.end(),
                              [](const held_action& action) { return !action.fragment; });
    if (frame == m_heldActions.end()) frame = m_heldActions.begin();
    const std::string id = frame->id;
    // A frame with no id is an action of its own.
    bool finished = !frame->more || id.empty();
    tally(*frame, false);
    frame = m_heldActions.erase(frame);
    while (!finished && frame != m_heldActions.end()) {
        if (!frame->fragment || frame->id != id) {
            ++frame;
            continue;
        }
        finished = !frame->more;
        tally(*frame, false);
        frame = m_heldActions.erase(frame);
    }
    if (finished) return;
    // Its later frames would be a tail without its head.
    m_cutActions.push_back(id);
    if (m_cutActions.size() > kMaxCutActions) m_cutActions.pop_front();
}

int session::send_chat_message(const std::string& sessionId, const std::string& message) {
    // After a logout the connection may still take a frame before its close is carried out; the
    // message would be lost though reported as sent.
    if (!m_registered) return 0;
    m_mask.learn(sessionId);
    if (writesInfo())
        m_logger->info("session send chat message:%s\n", m_mask.apply(message).c_str());
    return queue_frame(chat_message_frame(json_escape(sessionId), compress_message(message))) ? 1
                                                                                              : 0;
}

int session::send_signal(const std::string& message) {
    if (writesInfo())
        m_logger->info("session send webrtc message:%s\n", m_mask.apply(message).c_str());
    queue_frame(signal_frame(compress_message(message)));
    return 0;
}

bool session::queue_frame(const std::string& frame) {
    return m_connection->send(frame);
}

void session::receive(const std::string& text) {
    // Nothing received may end the handler's thread: a malformed message is dropped.
    try {
        const nlohmann::json message = VLCore::parseJson(text);
        const nlohmann::json& header = message.at("messageDefine");
        const int type = messageCode(header.at("type"));
        const int subType = messageCode(header.at("subType"));
        // Kept per thread: a new text for every message cost about as much as its inflate. The
        // memory of a rare large one is not held on to.
        constexpr size_t kKeptTextCapacity = 1024 * 1024;
        thread_local std::string data;
        if (data.capacity() > kKeptTextCapacity) data = std::string();
        data.clear();
        if (type != kRegisterReply) {
            const nlohmann::json& packed = message.at("data");
            if (!packed.is_string()) throw std::invalid_argument("data must be a string");
            decompress_message(packed.get_ref<const std::string&>(), data);
            // Nesting too deep raises even here, and the message is dropped.
            VLCore::requireJsonDepth(data);
            m_mask.learn_from(data);
        }
        // Masking reads the whole payload: only for a line that is written.
        if (writesInfo()) {
            m_logger->info("session receive type:%d , subType:%d\ndata:%s\n", type, subType,
                           m_mask.apply(data).c_str());
        }
        dispatch(type, subType, data);
    } catch (const std::exception& e) {
        if (m_logger)
            m_logger->rejected("malformed message", "session dropped a malformed message:%s\n",
                               e.what());
    }
}

void session::dispatch(int type, int subType, const std::string& data) {
    const auto key = std::make_pair(type, subType);
    if (type == kRegisterReply) {
        register_reply(subType);
    } else if (key == std::make_pair(int(kMeeting), 10)) {
        nlohmann::json document = VLCore::parseJson(data);
        // The roster first: the document's notices may name its people.
        VLCore::ParticipantRegistry::instance().mergeAttendees(VLCore::JsonData(document));
        const auto pages = document.find("documentVO");
        if (pages == document.end() || !pages->is_array() || pages->empty())
            throw std::invalid_argument("meeting message without \"documentVO\"");
        VLCore::DocumentInfo::instance().load((*pages)[0]);
    } else if (key == std::make_pair(int(kMeeting), 16) ||
               key == std::make_pair(int(kMeeting), 18)) {
        const nlohmann::json document = VLCore::parseJson(data);
        const std::string attenderId = document.at("attenderId").get<std::string>();
        const std::string sessionId = document.at("sessionId").get<std::string>();
        const bool joined = subType == 16;
        (joined ? on_attender_joined : on_attender_left)(attenderId.c_str());
        VLCore::ParticipantRegistry::instance().updateParticipantState(
            attenderId,
            joined ? VLCore::ParticipantEvent::Online : VLCore::ParticipantEvent::Offline,
            sessionId);
    } else if (key == std::make_pair(int(kMeeting), 20)) {
        VLCore::ParticipantRegistry::instance().mergeInvitees(
            VLCore::JsonData(VLCore::parseJson(data)));
    } else if (key == std::make_pair(int(kMeeting), 22)) {
        VLCore::ParticipantRegistry::instance().mergeAttenders(
            VLCore::JsonData(VLCore::parseJson(data)));
    } else if (key == std::make_pair(int(kBoardSync), 3)) {
        VLIO::VelorinRenderInterface::dispatchRemoteAction(data.c_str());
        hear_change(data);
        settle_with_page(data);
        const std::string erasure = m_ownErasures.answer(data);
        if (!erasure.empty()) send_action(erasure);
    } else if (key == std::make_pair(int(kBoardSync), 49)) {
        nlohmann::json document = VLCore::parseJson(data);
        VLCore::DocumentInfo::instance().load(document);
    } else if (key == std::make_pair(int(kChat), 43)) {
        on_chat_message(data.c_str());
    } else if (key == std::make_pair(int(kChat), 45)) {
        on_chat_message_ack(data.c_str());
    } else if (key == std::make_pair(int(kResource), 46)) {
        VLCache::ResourceService::instance().onResourceConverted(data);
    } else if (key == std::make_pair(int(kSignalling), 48) || type == kSignal) {
        on_signal_message(data.c_str());
    }
}

void session::register_reply(int subType) {
    switch (subType) {
        case 0:
            m_status = kRegisterRefused;
            break;
        case 1:
            m_status = kInvalidSession;
            break;
        case 2:
            m_status = kUserNotExist;
            break;
        case 4:
            m_status = kRegisterRefusedOther;
            break;
        default:
            break;
    }
    if (m_status != kRegistered) {
        m_connection->close();
    } else {
        {
            // Under the lock: an action sent meanwhile waits until the held ones have left.
            std::lock_guard<std::mutex> guard(m_heldLock);
            m_registered = 1;
            // Those the connection refuses, ending already, wait for the next reply.
            while (!m_heldActions.empty() && write_action(m_heldActions.front().frame)) {
                tally(m_heldActions.front(), false);
                m_heldActions.pop_front();
            }
            m_holding = !m_heldActions.empty();
            // A later loss is told of anew.
            if (!m_holding) m_trimmedSinceLoss = false;
        }
        on_registered();
    }
    signal_event();
    m_wake.notify_all();
}

void session::report_error(const std::string& text) {
    const std::vector<std::string> unwritten = m_connection->take_unwritten();
    bool trimmed = false;
    bool forgotten = false;
    {
        std::lock_guard<std::mutex> guard(m_heldLock);
        // A deliberate logout ends the meeting; any other loss is renewed by logging in again.
        if (m_registered && m_status != kLoggedOut) m_holding = true;
        m_registered = 0;
        if (!m_holding) {
            m_unconfirmed.clear();
        } else {
            // Queued before the loss and never written: they leave first, in their order. What
            // was written is for the next page of the service to settle, with the later frames of
            // its actions.
            m_unconfirmed.mark_lost(unwritten);
            forgotten = m_unconfirmed.take_forgotten();
            std::vector<held_action> actions;
            for (const auto& frame : unwritten) {
                if (!is_sync_action_frame(frame)) continue;
                const action_header header = header_of_frame(frame);
                if (m_unconfirmed.adopt(frame, header.id, header.fragment)) continue;
                actions.push_back({frame, header.id, header.fragment, header.more});
                tally(actions.back(), true);
            }
            m_heldActions.insert(m_heldActions.begin(), actions.begin(), actions.end());
            trimmed = trim_held();
        }
    }
    if (trimmed) notify_toast(kHeldTrimmedNotice);
    if (forgotten) notify_toast(kUnconfirmedForgottenNotice);
    const int status = m_status;
    const std::string formatted =
        (boost::format("session error:%1% code:%2%") % text % status).str();
    // Counted before the slots run: a login started from a slot (the application's reconnect)
    // waits for its own reply, not for this error.
    signal_event();
    on_error(formatted.c_str(), status);
    m_wake.notify_all();
}

void session::settle_with_page(const std::string& data) {
    if (!names_packet(data, VLCore::kPacketPage)) return;
    const nlohmann::json page = nlohmann::json::parse(data, nullptr, false);
    if (header_of(page).packetType != VLCore::kPacketPage) return;
    std::vector<std::string> again;
    bool trimmed = false;
    bool movesGivenUp = false;
    {
        std::lock_guard<std::mutex> guard(m_heldLock);
        again = m_unconfirmed.reconcile(page, [](const std::string& id) {
            return VLCore::DataModel::ErasedStrokes::instance().contains(VLCore::Guid(id));
        });
        movesGivenUp = m_unconfirmed.take_moves_given_up();
        for (const auto& frame : again) {
            // Behind the held ones while they wait; refused, the link ended again.
            if (m_holding || !write_action(frame)) {
                const action_header header = header_of_frame(frame);
                trimmed = hold({frame, header.id, header.fragment, header.more}) || trimmed;
            }
        }
    }
    if (trimmed) notify_toast(kHeldTrimmedNotice);
    const bool strokesAgain = std::any_of(again.begin(), again.end(), [](const std::string& frame) {
        const action_header header = header_of_frame(frame);
        return !header.fragment && header.packetType == VLCore::kPacketDrawing;
    });
    if (strokesAgain) notify_toast(kResentAfterLossNotice);
    if (movesGivenUp) notify_toast(kMoveGivenUpNotice);
    for (const auto& frame : again)
        VLIO::VelorinRenderInterface::dispatchRemoteAction(action_of_frame(frame).dump().c_str());
    // The service may refuse what it was sent again (a stroke someone erased while this board
    // was away, whose erasure never came here): its page, read once the frames left, settles
    // what this board shows.
    const auto* dataHub = VLCore::DataHub::instance();
    if (again.empty() || !dataHub) return;
    if (const auto hub = dataHub->getActionHub()) hub->askForPage();
}

void session::hear_change(const std::string& data) {
    if (!names_packet(data, VLCore::kPacketText) &&
        !names_packet(data, VLCore::kPacketManipulation))
        return;
    const nlohmann::json action = nlohmann::json::parse(data, nullptr, false);
    std::lock_guard<std::mutex> guard(m_heldLock);
    m_unconfirmed.hear(action);
}

void session::signal_event() {
    std::lock_guard<std::mutex> guard(m_mutex);
    ++m_events;
}

networking::transfer_client session::rest_client() const {
    std::lock_guard<std::mutex> guard(m_fieldsLock);
    return networking::transfer_client(m_limits.rest);
}

std::string session::rest_base() const {
    std::lock_guard<std::mutex> guard(m_fieldsLock);
    return m_restScheme + "://" + m_restHost + ":" + m_restPort;
}

int session::join_room(const std::string& topicId) {
    // The server builds a joining board from the actions it has by then: overtaken by the join,
    // the actions this board made offline would be missing from it.
    std::chrono::milliseconds flushLimit;
    {
        std::lock_guard<std::mutex> guard(m_fieldsLock);
        flushLimit = m_limits.join_flush;
    }
    if (!m_connection->flush(flushLimit) && m_logger)
        m_logger->warning("session joins before the server has read what was sent\n");
    try {
        const std::string url = rest_base() +
                                "/Velorin/meeting/join?sessionId=" + percent_encode(session_id()) +
                                "&topicId=" + percent_encode(topicId);
        const rest_state state = readState(rest_client().get_string(url));
        if (state == rest_state::unreadable) throw std::invalid_argument("no boolean state");
        set_topic_id(topicId);
        return state == rest_state::accepted ? kRegistered : kJoinTopicRefused;
    } catch (const std::exception&) {
        log_failure("join_room failed.");
        return kNetworkException;
    }
}

int session::leave_room() {
    try {
        const std::string url = rest_base() +
                                "/Velorin/meeting/leave?sessionId=" + percent_encode(session_id()) +
                                "&topicId=" + percent_encode(topic_id());
        const rest_state state = readState(rest_client().get_string(url));
        set_topic_id("");
        if (state == rest_state::unreadable) throw std::invalid_argument("no boolean state");
        return state == rest_state::accepted ? kRegistered : kLeaveTopicRefused;
    } catch (const std::exception&) {
        log_failure("leave_room failed");
        return kNetworkException;
    }
}

void session::join_chat_room(const std::string& sessionId, const std::string& chatRoomId) {
    try {
        rest_client().post_string(rest_base() + "/Velorin/chat/joinChatRoom",
                                  "sessionId=" + percent_encode(sessionId) +
                                      "&&chatRoomId=" + percent_encode(chatRoomId));
    } catch (const std::exception&) {
    }
}

std::string session::leave_chat_room(const std::string& sessionId, const std::string& chatRoomId) {
    try {
        return rest_client().post_string(rest_base() + "/Velorin/chat/leaveChatRoom",
                                         "sessionId=" + percent_encode(sessionId) +
                                             "&&chatRoomId=" + percent_encode(chatRoomId));
    } catch (const std::exception&) {
        return networking::kTransferFailureText;
    }
}

std::string session::get_chat_list(const std::string& sessionId, const std::string& chatRoomId,
                                   const std::string& messageId) {
    try {
        const std::string url = rest_base() + "/Velorin/chat/getChatList";
        return rest_client().post_string(url, "sessionId=" + percent_encode(sessionId) +
                                                  "&&chatRoomId=" + percent_encode(chatRoomId) +
                                                  "&messageId=" + percent_encode(messageId));
    } catch (const std::exception&) {
        return networking::kTransferFailureText;
    }
}

std::string session::backpass_file(const std::string& resourceId) {
    try {
        return rest_client().post_string(rest_base() + "/Velorin/backpass/file",
                                         "sessionId=" + percent_encode(session_id()) +
                                             "&&meetingId=" + percent_encode(topic_id()) +
                                             "&&resourceId=" + percent_encode(resourceId));
    } catch (const std::exception&) {
        return kBackpassFailureText;
    }
}

void session::log_failure(const std::string& text) {
    std::cerr << text << std::endl;
    if (m_logger) m_logger->error("session failed:%s\n", text.c_str());
}

std::string session::topic_id() const {
    std::lock_guard<std::mutex> guard(m_fieldsLock);
    return m_topicId;
}

void session::set_topic_id(const std::string& topicId) {
    std::lock_guard<std::mutex> guard(m_fieldsLock);
    m_topicId = topicId;
}

std::string session::session_id() const {
    std::lock_guard<std::mutex> guard(m_fieldsLock);
    return m_sessionId;
}

void session::set_session_id(const std::string& sessionId) {
    m_mask.learn(sessionId);
    std::lock_guard<std::mutex> guard(m_fieldsLock);
    m_sessionId = sessionId;
}

std::string session::sender() const {
    std::lock_guard<std::mutex> guard(m_fieldsLock);
    return m_sender;
}

}  // namespace mardusk::whiteboard::service
