#include "core/hub/service_bridge.h"

#include "io/velorin_service.h"
#include "session/session.h"

namespace VLCore {

bool ServiceBridge::sendAction(const char* text) {
    const auto session = VLIO::VelorinService::instance().getSession();
    return session && text && session->send_action(text) == 0;
}

}  // namespace VLCore
