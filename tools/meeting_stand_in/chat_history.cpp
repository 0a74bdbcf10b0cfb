/*
 * Keeps a bounded queue of parsed messages per room and lists it from the newest back, optionally
 * starting below a given message.
 */
#include "chat_history.h"

namespace velorin_tools {

using json = nlohmann::json;

void chat_history::add(const std::string& room, const std::string& text) {
    json message = json::parse(text, nullptr, false);
    if (!message.is_object()) return;
    auto& kept = m_rooms[room];
    kept.push_back(std::move(message));
    // The 1001st message pushes out the oldest.
    if (kept.size() > kKeptPerRoom) kept.pop_front();
}

std::string chat_history::list(const std::string& room, const std::string& beforeMessageId) const {
    json result = json::array();
    const auto found = m_rooms.find(room);
    if (found != m_rooms.end()) {
        bool older = beforeMessageId.empty();
        for (auto message = found->second.rbegin(); message != found->second.rend(); ++message) {
            // Adding comes before the id check, so the named message itself stays out: with 1, 2,
            // 3 kept and 3 named, the list is 2, 1. An id the room does not hold gives an empty
            // list.
            if (older) result.push_back(*message);
            const auto id = message->find("messageId");
            if (!older && id != message->end() && *id == beforeMessageId) older = true;
        }
    }
    // "state" first, as the service writes its envelopes.
    return "{\"state\":true,\"result\":" +
           result.dump(-1, ' ', false, json::error_handler_t::replace) + "}";
}

}  // namespace velorin_tools
