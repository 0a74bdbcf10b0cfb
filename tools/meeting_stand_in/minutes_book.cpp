/*
 * Holds an outline tree for each meeting node, applies the front-ends' commands to it and answers
 * each well-formed one with a notice of success or failure. A parent owns its sub-topics, and each
 * of these points back to it, so a subtree moves by changing owner: take() unhooks it and insert()
 * hooks it in and sets the link. Topics are looked up by id across all the trees. A root has no
 * parent, and by that deletions and moves know to leave it in place.
 */
#include "minutes_book.h"

#include <algorithm>

namespace velorin_tools {

namespace {

using json = nlohmann::json;

constexpr int kMinutesTopic = 6;

// A missing key, a value of another type or a non-object all read as empty text, so malformed
// commands do not throw here.
std::string text(const json& value, const char* key) {
    return value.is_object() && value.contains(key) && value[key].is_string()
               ? value[key].get<std::string>()
               : std::string();
}

int number(const json& value, const char* key) {
    return value.is_object() && value.contains(key) && value[key].is_number_integer()
               ? value[key].get<int>()
               : 0;
}

}  // namespace

// Makes the tree on first use: meeting node "7" starts with a nameless root "minutes-7". The tree
// is held by pointer, so the reference survives further entries in the map.
minutes_book::node& minutes_book::root(const std::string& meetingNode) {
    auto& slot = m_roots[meetingNode];
    if (!slot) {
        slot = std::make_unique<node>();
        slot->id = "minutes-" + meetingNode;
    }
    return *slot;
}

json minutes_book::list(const std::string& meetingNode) {
    return to_json(root(meetingNode));
}

std::string minutes_book::list_text(const std::string& meetingNode) {
    std::string text;
    // Per open node: its next sub-topic.
    std::vector<std::pair<const node*, size_t>> open;
    // Writes a node's opening and leaves its "subs" array open; the loop below closes it once the
    // last sub-topic is written.
    const auto begin = [&](const node& at) {
        text += R"({"nodeId":)" + json(at.id).dump() + R"(,"name":)" + json(at.name).dump() +
                R"(,"subs":[)";
        open.emplace_back(&at, 0);
    };
    begin(root(meetingNode));
    while (!open.empty()) {
        // Both names refer into the top of the stack. begin() may reallocate it, so they must not
        // be used after that call; the increment of next happens before it.
        auto& [at, next] = open.back();
        if (next == at->subs.size()) {
            text += "]}";
            open.pop_back();
            continue;
        }
        if (next > 0) text += ",";
        begin(*at->subs[next++]);
    }
    return text;
}

void minutes_book::add_chain(const std::string& meetingNode, int levels) {
    node* parent = &root(meetingNode);
    for (int level = 1; level <= levels; ++level) {
        auto child = std::make_unique<node>();
        child->id = child->name = "L" + std::to_string(level);
        // Kept because child is null once its ownership has passed to insert().
        node* added = child.get();
        insert(*parent, static_cast<int>(parent->subs.size()), std::move(child));
        parent = added;
    }
}

void minutes_book::set(const std::string& meetingNode, const json& from) {
    // Read in full before it takes the old tree's place, which destroys that tree and every node
    // in it.
    auto fresh = std::make_unique<node>();
    read(*fresh, from);
    m_roots[meetingNode] = std::move(fresh);
}

void minutes_book::read(node& into, const json& from) {
    into.id = text(from, "nodeId");
    into.name = text(from, "name");
    if (!from.is_object() || !from.contains("subs") || !from["subs"].is_array()) return;
    for (const json& sub : from["subs"]) {
        auto child = std::make_unique<node>();
        read(*child, sub);
        insert(into, static_cast<int>(into.subs.size()), std::move(child));
    }
}

// Recurses once per level, so it suits shallow outlines; list_text() is the way for deep ones.
json minutes_book::to_json(const node& from) {
    json subs = json::array();
    for (const auto& sub : from.subs) subs.push_back(to_json(*sub));
    return {{"nodeId", from.id}, {"name", from.name}, {"subs", subs}};
}

// Tests the given node itself first, then its sub-topics depth first; the first match wins.
minutes_book::node* minutes_book::find_below(node& from, const std::string& id) {
    if (from.id == id) return &from;
    for (const auto& sub : from.subs)
        if (node* found = find_below(*sub, id)) return found;
    return nullptr;
}

minutes_book::node* minutes_book::find(const std::string& id) {
    // Nodes read without a "nodeId" have an empty id, and an empty search would hit one of them.
    if (id.empty()) return nullptr;
    for (auto& [meetingNode, tree] : m_roots)
        if (node* found = find_below(*tree, id)) return found;
    return nullptr;
}

// Compares addresses, so siblings with equal ids are told apart. The node must have a parent,
// which rules out a root.
int minutes_book::row_of(const node& child) {
    const auto& siblings = child.parent->subs;
    return static_cast<int>(std::find_if(siblings.begin(), siblings.end(),
                                         [&](const auto& sub) { return sub.get() == &child; }) -
                            siblings.begin());
}

// The sub-topics go along with the node, and later siblings move up one row. A caller that drops
// the result deletes the whole subtree.
std::unique_ptr<minutes_book::node> minutes_book::take(node& child) {
    auto& siblings = child.parent->subs;
    const auto at = siblings.begin() + row_of(child);
    auto taken = std::move(*at);
    siblings.erase(at);
    taken->parent = nullptr;
    return taken;
}

void minutes_book::insert(node& parent, int row, std::unique_ptr<node> child) {
    // A row outside the list means the end: row 9 among two sub-topics becomes 2.
    if (row < 0 || row > static_cast<int>(parent.subs.size()))
        row = static_cast<int>(parent.subs.size());
    child->parent = &parent;
    parent.subs.insert(parent.subs.begin() + row, std::move(child));
}

json minutes_book::apply(const json& data) {
    const std::string command = text(data, "command");
    if (!data.is_object() || !data.contains("params") || !data["params"].is_array() ||
        data["params"].empty())
        return nullptr;
    const json& params = data["params"];
    // Creations and moves describe their topic in an object as second parameter; the other two
    // commands pass plain strings, and for them this stays empty.
    const json object = params.size() > 1 && params[1].is_object() ? params[1] : json::object();
    auto param = [&](size_t i) {
        return i < params.size() && params[i].is_string() ? params[i].get<std::string>()
                                                          : std::string();
    };
    json notice{{"fromSessionId", param(0)}, {"topicType", kMinutesTopic}};
    const struct {
        const char* name;
        int done;
    } actions[] = {
        {"deleteSummary", 1}, {"createSummary", 3}, {"updateSummaryName", 5}, {"moveSummary", 7}};
    const auto action = std::find_if(std::begin(actions), std::end(actions),
                                     [&](const auto& a) { return command == a.name; });
    if (action == std::end(actions)) return nullptr;
    const std::string topic =
        command == "createSummary" || command == "moveSummary" ? text(object, "nodeId") : param(1);
    notice["topicId"] = topic;
    // A topic has nowhere to go once its parent is gone: refused, so its sender can place it or
    // tell the user. A new name for a topic someone removed meanwhile is refused too: its sender
    // is told rather than seeing the text vanish.
    const bool parentless = (command == "createSummary" || command == "moveSummary") &&
                            !text(object, "parentNodeId").empty() &&
                            !find(text(object, "parentNodeId"));
    const bool orphan = parentless || (command == "updateSummaryName" && !find(topic));
    if (m_failNext[command] > 0 || orphan) {
        // A planned failure is used up only by a command that would otherwise have gone through;
        // one refused for a missing topic leaves it for the next.
        if (!orphan) m_failNext[command] -= 1;
        // The failure code is the success code plus one: a creation is answered 3 when done and 4
        // when refused.
        notice["action"] = action->done + 1;
        return notice;
    }
    notice["action"] = action->done;
    if (command == "createSummary") {
        const std::string parentId = text(object, "parentNodeId");
        const int order = number(object, "equalOrder");
        if (parentId.empty()) {
            // The minutes themselves, named for the first time.
            node& minutes = root(text(object, "mountMeetingNodeId"));
            // The root takes the sender's id, under which later commands find it as a parent.
            minutes.id = topic;
            minutes.name = text(object, "name");
        } else if (!find(topic)) {
            // A creation sent again, its first answer lost with the sender's link, makes no
            // second topic of that id: done already.
            node* parent = find(parentId);
            auto created = std::make_unique<node>();
            created->id = topic;
            created->name = text(object, "name");
            // The parent exists: a creation naming one that cannot be found was refused above.
            insert(*parent, order, std::move(created));
        }
        notice["actionValue"] = {{"equalOrder", order},
                                 {"higherId", parentId},
                                 {"name", text(object, "name")},
                                 {"nodeId", topic}};
    } else if (command == "updateSummaryName") {
        // Never null here, as a rename of an unknown topic was refused above.
        find(topic)->name = param(2);
        notice["actionValue"] = param(2);
    } else if (command == "deleteSummary") {
        node* removed = find(topic);
        if (removed && removed->parent) {
            node& parent = *removed->parent;
            // The sub-topics go in right behind their parent, in order. Removing A from [A[x, y],
            // B] gives [A, x, y, B] on the way and [x, y, B] at the end.
            int row = row_of(*removed) + 1;
            while (!removed->subs.empty()) insert(parent, row++, take(*removed->subs.front()));
            // The dropped result deletes the node. Its sub-topics had to leave first, or they
            // would go with it.
            take(*removed);
        }
    } else {
        const std::string parentId = text(object, "parentNodeId");
        const int order = number(object, "equalOrder");
        node* moved = find(topic);
        node* destination = find(parentId);
        if (moved && moved->parent && destination) {
            node& parent = *moved->parent;
            const int row = row_of(*moved);
            // An indent puts the topic under the sibling directly above it; the siblings that
            // follow then stay where they are.
            const bool indent =
                row > 0 && parent.subs[static_cast<size_t>(row - 1)]->id == parentId;
            // As the clients do: never below itself nor below a sibling it would adopt.
            auto below = [&](const node& top) {
                for (const node* up = destination; up; up = up->parent)
                    if (up == &top) return true;
                return false;
            };
            // A destination inside the moved subtree would make the topic its own ancestor and cut
            // both off from the root.
            bool refused = below(*moved);
            // Following siblings are about to become sub-topics of the moved one. In [A, B[c]],
            // moving A under c would first put B under A and so close the same circle.
            for (int i = row + 1; !indent && i < static_cast<int>(parent.subs.size()); ++i)
                refused = refused || below(*parent.subs[static_cast<size_t>(i)]);
            if (!refused) {
                // Each take() brings the next sibling to the same row, so the index stays fixed.
                // Moving a out of P[a, b, c] makes it a[b, c] and leaves P empty.
                if (!indent)
                    while (static_cast<int>(parent.subs.size()) > row + 1)
                        insert(*moved, static_cast<int>(moved->subs.size()),
                               take(*parent.subs[static_cast<size_t>(row + 1)]));
                // The topic is out of its old list before insert() runs, so the order counts rows
                // without it: moving C to 0 in [A, B, C] gives [C, A, B].
                insert(*destination, order, take(*moved));
            }
        }
        notice["actionValue"] = {{"equalOrder", order}, {"higherId", parentId}, {"nodeId", topic}};
    }
    return notice;
}

}  // namespace velorin_tools
