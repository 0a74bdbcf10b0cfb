#pragma once

#include <functional>
#include <memory>
#include <string>

namespace velorin::conference::media {

class media_engine;
class rtmp_player;
class rtmp_player_events;
class signalling_client;

// Makes the engine and the signalling client of one conference and the RTMP players: the
// program's own media backend, or a recording one in tests.
class media_stack {
public:
    virtual ~media_stack() = default;

    // Calls `ready` once an engine can be made without waiting for the backend's own
    // preparation: at once on this thread when it can already, otherwise on a thread of the
    // backend's when the preparation ends.
    virtual void whenReady(std::function<void()> ready) { ready(); }

    // Null when no engine can be made.
    virtual std::shared_ptr<media_engine> createEngine() = 0;
    virtual std::shared_ptr<signalling_client> createSignalling(const std::string& appId) = 0;
    // Null when RTMP cannot be played; the events outlive the player.
    virtual std::unique_ptr<rtmp_player> createRtmpPlayer(rtmp_player_events* events) = 0;
};

}  // namespace velorin::conference::media
