#include "board_memory.h"

namespace velorin_tools {

void board_memory::append(const std::string& topic, const std::string& from,
                          const std::string& data) {
    m_logs[topic].push_back({from, data});
}

void board_memory::joined(const std::string& session, const std::string& topic) {
    m_members[session] = {topic, 0, false};
}

void board_memory::left(const std::string& session) {
    m_members.erase(session);
}

std::optional<std::vector<std::string>> board_memory::replay(const std::string& session) {
    const auto found = m_members.find(session);
    if (found == m_members.end() || found->second.replayed || m_held.count(session))
        return std::nullopt;
    member& joined = found->second;
    std::vector<std::string> all;
    for (const auto& action : m_logs[joined.topic]) all.push_back(action.data);
    joined.next = all.size();
    joined.replayed = true;
    return all;
}

std::vector<std::string> board_memory::due(const std::string& session) {
    std::vector<std::string> found;
    const auto joined = m_members.find(session);
    if (joined == m_members.end() || !joined->second.replayed || m_held.count(session))
        return found;
    const auto& log = m_logs[joined->second.topic];
    // Its own actions since its replay are on its board already.
    for (size_t i = joined->second.next; i < log.size(); ++i)
        if (log[i].from != session) found.push_back(log[i].data);
    joined->second.next = log.size();
    return found;
}

void board_memory::hold(const std::string& session, bool held) {
    if (held)
        m_held.insert(session);
    else
        m_held.erase(session);
}

nlohmann::json board_memory::status() const {
    nlohmann::json actions = nlohmann::json::object();
    for (const auto& log : m_logs) actions[log.first] = log.second.size();
    nlohmann::json behind = nlohmann::json::array();
    for (const auto& entry : m_members) {
        const auto log = m_logs.find(entry.second.topic);
        const size_t size = log == m_logs.end() ? 0 : log->second.size();
        if (!entry.second.replayed || entry.second.next < size || m_held.count(entry.first))
            behind.push_back(entry.first);
    }
    return {{"actions", actions}, {"behind", behind}};
}

}  // namespace velorin_tools
