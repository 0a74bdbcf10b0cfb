/*
 * Counts every message before handing it to the data hub, so the count rises even when no hub
 * exists.
 */
#include "core/action/base_action_sender.h"

#include "core/hub/data_hub.h"

namespace VLCore {

void BaseActionSender::sendMessage(const std::string& text) {
    ++m_messageCount;
    if (DataHub* hub = DataHub::instance()) hub->send(text.c_str(), 0);
}

}  // namespace VLCore
