#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velorin_tools {

// The meeting minutes as the server keeps them: one outline per meeting node. Commands from a
// front-end are applied the way every client replays the notices (a deletion promotes the
// sub-topics, a move that is no indent adopts the following siblings), so the clients' replicas
// and this tree stay equal.
class minutes_book {
public:
    // The root node {"nodeId", "name", "subs"} of that meeting node's minutes, made empty on
    // first use.
    nlohmann::json list(const std::string& meetingNode);
    // The same as JSON text, written without recursion: an outline of any depth.
    std::string list_text(const std::string& meetingNode);
    // Replaces a meeting node's minutes.
    void set(const std::string& meetingNode, const nlohmann::json& root);
    // Appends a chain of topics "L1" to "L<levels>", each under the one before, to a meeting
    // node's minutes: deeper than a JSON text of it could be handed over.
    void add_chain(const std::string& meetingNode, int levels);
    // The next command of that name fails (its failure notice is sent instead).
    void fail_next(const std::string& command) { m_failNext[command] += 1; }

    // Applies one "on_meeting_minutes_command" data object and gives the notice for the other
    // front-ends; null when the command is malformed.
    nlohmann::json apply(const nlohmann::json& data);

private:
    struct node {
        std::string id;
        std::string name;
        std::vector<std::unique_ptr<node>> subs;
        node* parent = nullptr;
    };

    node& root(const std::string& meetingNode);
    node* find(const std::string& id);
    static node* find_below(node& from, const std::string& id);
    static nlohmann::json to_json(const node& from);
    static void read(node& into, const nlohmann::json& from);
    static int row_of(const node& child);
    static std::unique_ptr<node> take(node& child);
    static void insert(node& parent, int row, std::unique_ptr<node> child);

    std::map<std::string, std::unique_ptr<node>> m_roots;
    std::map<std::string, int> m_failNext;
};

}  // namespace velorin_tools
