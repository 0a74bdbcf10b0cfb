#pragma once

#include <cstdint>
#include <string>

namespace velorin_tools {

// The conference's secrets as the stand-in issues them: derived from what was asked, so that
// tests can tell them and the signalling and the relay can check them without a store.
inline std::string signalling_token(const std::string& sessionId) {
    return "token-" + sessionId;
}

// The uid as the client prints it into the key request: signed decimal.
inline std::string channel_key(const std::string& channel, const std::string& uid) {
    return "key-" + channel + "-" + uid;
}

inline std::string channel_key(const std::string& channel, uint32_t uid) {
    return channel_key(channel, std::to_string(static_cast<int32_t>(uid)));
}

}  // namespace velorin_tools
