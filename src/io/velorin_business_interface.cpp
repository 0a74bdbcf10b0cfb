/*
 * Passes the application's login, topic and chat calls on to the root service, the session and the
 * data hub, which are looked up anew on each call instead of being kept here. A topic lives in two
 * places, the hub and the server, so joining and leaving change both and also empty the queues
 * that belong to the board being left. Chat calls made without a session do nothing or return an
 * empty text or 0.
 */
#include "io/velorin_business_interface.h"

#include "core/datamodel/document_info.h"
#include "core/datamodel/erased_strokes.h"
#include "core/hub/action_hub.h"
#include "core/hub/channel_board.h"
#include "core/hub/data_hub.h"
#include "io/velorin_service.h"
#include "session/session.h"

namespace VLIO {

VelorinBusinessInterface& VelorinBusinessInterface::instance() {
    static VelorinBusinessInterface facade;
    return facade;
}

int VelorinBusinessInterface::login(const std::string& sender, const std::string& sessionId) {
    auto& service = VelorinService::instance();
    const int status = service.login(sender, sessionId);
    // A refused login returns before the two setters below, so the new identities are handed over
    // only once the session has registered.
    if (status != mardusk::whiteboard::service::kRegistered) return status;
    service.setSessionId(sessionId.c_str());
    service.setSender(sender.c_str());
    return status;
}

void VelorinBusinessInterface::logout() {
    VelorinService::instance().logout();
}

bool VelorinBusinessInterface::joinTopic(const char* topicId) {
    const auto session = VelorinService::instance().getSession();
    const auto dataHub = VelorinService::instance().getDataHub();
    // Tested before anything is cleared or opened, so a call without a session, a hub or a topic
    // id leaves the open board as it was.
    if (!session || !dataHub || !topicId) return false;
    // Entered anew, after a loss above all: the page read now holds what still waits.
    dataHub->getActionHub()->clear();
    // The topic opens before the request: the server may send the board's page as soon as it
    // has accepted the join, and a page set on the topic being replaced would be lost.
    const bool open = dataHub->createTopic(topicId);
    // The topic was opened ahead of the answer, so a refusal has to close it again, or the hub
    // would hold a board that the server did not let this user join.
    if (session->join_room(topicId) != mardusk::whiteboard::service::kRegistered) {
        dataHub->closeTopic();
        return false;
    }
    // The server has accepted by now, so the result is whether the hub opened the topic.
    return open;
}

// The id is ignored: whatever topic is open is closed. Waiting actions, erased strokes and UI
// commands are dropped so that none of them carries over to the next board. Each part is fetched
// and tested by itself, so a missing hub does not keep the server from being told.
bool VelorinBusinessInterface::leaveTopic(const char*) {
    const auto dataHub = VelorinService::instance().getDataHub();
    const bool closed = dataHub && dataHub->closeTopic();
    if (dataHub) dataHub->getActionHub()->clear();
    VLCore::DataModel::ErasedStrokes::instance().clear();
    if (const auto session = VelorinService::instance().getSession()) session->leave_room();
    if (const auto board = VelorinService::instance().getChannelBoard()) board->clearUICommands();
    return closed;
}

void VelorinBusinessInterface::joinChatRoom(const std::string& sessionId,
                                            const std::string& chatRoomId) {
    if (const auto session = VelorinService::instance().getSession())
        session->join_chat_room(sessionId, chatRoomId);
}

std::string VelorinBusinessInterface::leaveChatRoom(const std::string& sessionId,
                                                    const std::string& chatRoomId) {
    const auto session = VelorinService::instance().getSession();
    return session ? session->leave_chat_room(sessionId, chatRoomId) : std::string();
}

std::string VelorinBusinessInterface::getChatList(const std::string& sessionId,
                                                  const std::string& chatRoomId,
                                                  const std::string& messageId) {
    const auto session = VelorinService::instance().getSession();
    return session ? session->get_chat_list(sessionId, chatRoomId, messageId) : std::string();
}

int VelorinBusinessInterface::sendChatMessage(const std::string& sessionId,
                                              const std::string& message) {
    const auto session = VelorinService::instance().getSession();
    return session ? session->send_chat_message(sessionId, message) : 0;
}

int VelorinBusinessInterface::sendSignal(const std::string& message) {
    const auto session = VelorinService::instance().getSession();
    return session ? session->send_signal(message) : 0;
}

std::string VelorinBusinessInterface::getPageSummaries() {
    return VLCore::DocumentInfo::instance().toString();
}

// Connects straight to the session's signal. Without a session there is nothing to connect to and
// the callback is not remembered, so registration has to come after the session exists.
void VelorinBusinessInterface::setChatMessageCallback(MessageCallback callback) {
    if (const auto session = VelorinService::instance().getSession())
        session->on_chat_message.connect(callback);
}

void VelorinBusinessInterface::setChatMessageAckCallback(MessageCallback callback) {
    if (const auto session = VelorinService::instance().getSession())
        session->on_chat_message_ack.connect(callback);
}

void VelorinBusinessInterface::setSignalMessageCallback(MessageCallback callback) {
    if (const auto session = VelorinService::instance().getSession())
        session->on_signal_message.connect(callback);
}

}  // namespace VLIO
