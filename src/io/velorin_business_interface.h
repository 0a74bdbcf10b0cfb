#pragma once

#include <string>

namespace VLIO {

// The application's door to the meeting: login and logout, board topics, chat rooms, chat and
// signalling messages. Called on the GUI thread; the callbacks run on the session's receive
// thread.
class VelorinBusinessInterface {
public:
    using MessageCallback = void (*)(const char*);

    static VelorinBusinessInterface& instance();
    virtual ~VelorinBusinessInterface() = default;

    // A session status; on 0 the root service takes the identities.
    static int login(const std::string& sender, const std::string& sessionId);
    static void logout();
    // Joins on the server, then opens the topic on the data hub; false when the server refused.
    static bool joinTopic(const char* topicId);
    // Closes the open topic (false when none), leaves on the server either way and drops the
    // queued UI commands.
    static bool leaveTopic(const char* topicId);
    static void joinChatRoom(const std::string& sessionId, const std::string& chatRoomId);
    static std::string leaveChatRoom(const std::string& sessionId, const std::string& chatRoomId);
    static std::string getChatList(const std::string& sessionId, const std::string& chatRoomId,
                                   const std::string& messageId);
    // Not 0 when the message was queued for sending; 0 without an open session.
    static int sendChatMessage(const std::string& sessionId, const std::string& message);
    static int sendSignal(const std::string& message);
    // The page summaries the session last received, as JSON text; "" before any.
    static std::string getPageSummaries();
    // Each registration adds a connection: a callback registered twice is called twice.
    static void setChatMessageCallback(MessageCallback callback);
    static void setChatMessageAckCallback(MessageCallback callback);
    static void setSignalMessageCallback(MessageCallback callback);
};

}  // namespace VLIO
