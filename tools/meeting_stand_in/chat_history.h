#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <deque>
#include <map>
#include <string>

namespace velorin_tools {

// Each chat room's messages, as the board server keeps them for its history request
// ("/Velorin/chat/getChatList"): the newest ones only, whoever sent them and whenever they join.
class chat_history {
public:
    // How many messages a room keeps; older ones are forgotten as new ones come.
    static constexpr std::size_t kKeptPerRoom = 1000;

    // A message as its sender packed it (the chat message JSON text); one that is not a JSON
    // object is not kept.
    void add(const std::string& room, const std::string& text);
    // The reply body of the history request: the room's messages newest first, or those older
    // than the message named when one is.
    std::string list(const std::string& room, const std::string& beforeMessageId) const;
    void clear() { m_rooms.clear(); }

private:
    // Oldest first.
    std::map<std::string, std::deque<nlohmann::json>> m_rooms;
};

}  // namespace velorin_tools
