#include "session/session.h"

#include "core/guid.h"
#include "core/log/secret_mask.h"
#include "io/velorin_service.h"
#include "session/message_codec.h"

#include <boost/format.hpp>

namespace mardusk::whiteboard::service {
namespace {

const char* const kSyncActionTemplate =
    "\n            {\n"
    "                \"command\": \"sync_action\",\n"
    "                \"params\": [\"%1%\", \"%2%\", \"%3%\"]\n"
    "            }\n        ";

// The action as the log shows it. Every action carries this participant's session id (an
// eraser's "groupId" too), and the id lets anyone act as this participant: the log gets only
// enough of it to tell it apart.
std::string actionForLog(std::string action, const std::string& sessionId) {
    const VLCore::Guid ids[] = {VLIO::VelorinService::instance().getSessionId(),
                                VLCore::Guid(sessionId)};
    for (const VLCore::Guid& id : ids) {
        if (!id.isValid()) continue;
        const std::string secret = id.str();
        const std::string masked = VLCore::Log::maskSecret(secret);
        for (size_t at = action.find(secret); at != std::string::npos;
             at = action.find(secret, at + masked.size()))
            action.replace(at, secret.size(), masked);
    }
    return action;
}

}  // namespace

std::string sync_action_frame(const std::string& topicId, const std::string& sessionId,
                              const std::string& packedAction) {
    return (boost::format(kSyncActionTemplate) % topicId % sessionId % packedAction).str();
}

session::session() {
    if (const auto logService = VLIO::VelorinService::instance().getLogService())
        m_logger = logService->getLogger("session");
}

int session::send_action(const std::string& action) {
    if (m_logger)
        m_logger->info("session send action:%s\n", actionForLog(action, m_sessionId).c_str());
    queue_frame(sync_action_frame(m_topicId, m_sessionId, compress_message(action)));
    return 0;
}

void session::queue_frame(const std::string&) {}

}  // namespace mardusk::whiteboard::service
