#pragma once

#include "core/log/logger.h"

#include <memory>
#include <string>

namespace mardusk::whiteboard::service {

// The engine's link to the other participants of a meeting. So far it carries the outgoing side
// of board synchronisation: every batch of a board action becomes one "sync_action" frame.
class session {
public:
    session();
    virtual ~session() = default;

    session(const session&) = delete;
    session& operator=(const session&) = delete;

    // Packs the action's JSON text and queues the "sync_action" frame for the connection. Always
    // 0: a frame that cannot leave is dropped, as on a closed connection.
    virtual int send_action(const std::string& action);

    const std::string& topic_id() const { return m_topicId; }
    void set_topic_id(const std::string& topicId) { m_topicId = topicId; }
    const std::string& session_id() const { return m_sessionId; }
    void set_session_id(const std::string& sessionId) { m_sessionId = sessionId; }

protected:
    // Hands a finished frame to the WebSocket connection; without an open connection (there is
    // none yet) the frame is dropped.
    virtual void queue_frame(const std::string& frame);

private:
    std::string m_sessionId;
    std::string m_topicId;
    std::shared_ptr<VLCore::Log::Logger> m_logger;
};

// The "sync_action" command frame, filled with the raw values (no JSON escaping).
std::string sync_action_frame(const std::string& topicId, const std::string& sessionId,
                              const std::string& packedAction);

}  // namespace mardusk::whiteboard::service
