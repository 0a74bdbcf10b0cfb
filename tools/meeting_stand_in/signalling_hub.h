#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace velorin_tools {

class media_relay;
class peer;

// The conference's signalling on the "/signalling" WebSocket: a login with the session's
// signalling token gives the account its uid (the same for the stand-in's life) and the media
// relay's port; members join and leave channels, get the channel's member list on joining, and
// hear of every other member joining and leaving. Runs on the io_context's thread.
class signalling_hub {
public:
    explicit signalling_hub(media_relay& relay);

    // {"command": "signalling_login" [account, token] | "signalling_join" [channel] |
    // "signalling_leave" [channel] | "signalling_logout" []}; anything else is dropped.
    void received(const std::shared_ptr<peer>& client, const std::string& text);
    // Its channels are left, and its media with them.
    void closed(const std::shared_ptr<peer>& client);
    // {"cmd": "signallingUids"}: every account that logged in with its uid; null for other
    // commands.
    nlohmann::json control(const nlohmann::json& command) const;

private:
    struct member {
        std::string account;
        uint32_t uid = 0;
        std::set<std::string> channels;
    };

    void login(const std::shared_ptr<peer>& client, const std::string& account,
               const std::string& token);
    void join(const std::shared_ptr<peer>& client, member& joining, const std::string& channel);
    void leave(const std::shared_ptr<peer>& client, member& leaving, const std::string& channel);
    void tell_channel(const std::shared_ptr<peer>& from, const std::string& channel,
                      const nlohmann::json& message);

    media_relay& m_relay;
    std::map<std::shared_ptr<peer>, member> m_members;
    std::map<std::string, uint32_t> m_uids;
    uint32_t m_nextUid = 1001;
};

}  // namespace velorin_tools
