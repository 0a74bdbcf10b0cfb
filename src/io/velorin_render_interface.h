#pragma once

namespace VLIO {

// The facade through which the canvas drives the engine's rendering and input, and through which
// the meeting session hands received board actions to the engine.
class VelorinRenderInterface {
public:
    virtual ~VelorinRenderInterface() = default;

    // Feeds one received board-sync message text to the remote input chain; runs on the
    // session's receive thread. A message the chain can't take is logged and dropped (false): no
    // received text may end that thread. The text must stay valid until the call returns.
    static bool dispatchRemoteAction(const char* text);
};

}  // namespace VLIO
