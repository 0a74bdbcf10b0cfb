#pragma once

namespace VLCore {

// How engine code reaches the services of the engine facade without depending on them.
class ServiceBridge {
public:
    // The meeting session's "sync_action" for the action's JSON text; false without a session.
    bool sendAction(const char* text);
};

}  // namespace VLCore
