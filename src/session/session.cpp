#include "session/session.h"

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
    if (m_logger) m_logger->info("session send action:%s\n", action.c_str());
    queue_frame(sync_action_frame(m_topicId, m_sessionId, compress_message(action)));
    return 0;
}

void session::queue_frame(const std::string&) {}

}  // namespace mardusk::whiteboard::service
