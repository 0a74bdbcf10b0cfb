#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace velorin_tools {

// The board half of the meeting service, as far as convergence needs it: every topic keeps its
// board actions in the one order they were relayed in. A session that joins (or joins again) has
// a fresh board, so it is sent the topic's page and then every action of the topic; after that
// it gets each new action of the others once, in that order. A session can be held back: what
// it misses meanwhile follows, in order, when it is let go.
class board_memory {
public:
    // The page document a joining session gets first (a page action's JSON).
    void set_page(nlohmann::json page) { m_page = std::move(page); }
    bool enabled() const { return m_page.has_value(); }

    // A board action (its packed payload) from a session of the topic.
    void append(const std::string& topic, const std::string& from, const std::string& data);
    // The session entered the topic: nothing reaches it until its replay.
    void joined(const std::string& session, const std::string& topic);
    void left(const std::string& session);
    // The page (packed by the caller) and every action of the topic, for a joined session whose
    // replay is due; none when it has had it or is held.
    std::optional<std::vector<std::string>> replay(const std::string& session);
    // The actions of others the session has not had yet (none while held or before its replay).
    std::vector<std::string> due(const std::string& session);
    void hold(const std::string& session, bool held);

    const nlohmann::json& page() const { return *m_page; }
    // {"actions": per topic, "behind": sessions with something undelivered}.
    nlohmann::json status() const;

private:
    struct entry {
        std::string from;
        std::string data;
    };
    struct member {
        std::string topic;
        size_t next = 0;
        bool replayed = false;
    };

    std::optional<nlohmann::json> m_page;
    std::map<std::string, std::vector<entry>> m_logs;
    std::map<std::string, member> m_members;
    std::set<std::string> m_held;
};

}  // namespace velorin_tools
