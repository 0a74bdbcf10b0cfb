#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velorin::conference::media {

// The signalling service's reports, on its callback thread. Every report has an empty default.
class signalling_events {
public:
    virtual ~signalling_events() = default;

    virtual void onLoginSuccess(uint32_t /*uid*/, int /*socket*/) {}
    virtual void onLoginFailed(int /*code*/) {}
    virtual void onLogout(int /*code*/) {}
    virtual void onReconnecting(uint32_t /*retries*/) {}
    virtual void onReconnected(int /*socket*/) {}
    virtual void onChannelJoined(const std::string& /*channel*/) {}
    virtual void onChannelJoinFailed(const std::string& /*channel*/, int /*code*/) {}
    virtual void onChannelLeaved(const std::string& /*channel*/, int /*code*/) {}
    virtual void onChannelUserJoined(const std::string& /*account*/, uint32_t /*uid*/) {}
    virtual void onChannelUserLeaved(const std::string& /*account*/, uint32_t /*uid*/) {}
    // Who was in the channel when this client joined it: account and uid.
    virtual void onChannelUserList(
        const std::vector<std::pair<std::string, uint32_t>>& /*members*/) {}
};

// Login to the signalling service, which gives the numeric uid, and membership of channels.
class signalling_client {
public:
    virtual ~signalling_client() = default;

    virtual void callbackSet(signalling_events* events) = 0;
    virtual void login(const std::string& appId, const std::string& account,
                       const std::string& token, uint32_t uid, const char* deviceId) = 0;
    virtual void channelJoin(const std::string& channel) = 0;
    virtual void channelLeave(const std::string& channel) = 0;
    virtual void logout() = 0;
};

}  // namespace velorin::conference::media
