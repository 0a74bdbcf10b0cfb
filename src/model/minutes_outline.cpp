/*
 * Flattens the JSON tree of topics depth first, with a stack of levels in place of recursion. Each
 * element becomes a node or, past the depth limit, goes to clip_below, which records only ids and
 * the ids above them. Both paths share m_seen, so the first topic read with an id claims it,
 * whether kept or clipped, and parents can join the two results without a clash.
 */
#include "model/minutes_outline.h"

#include <QJsonArray>

#include <algorithm>

namespace mardusk::velorin::model {

namespace {

// One level being read: the array of sub-topics, the next element, and whose they are.
struct level {
    QJsonArray subs;
    int next;
    // An index into the node list, which stays good when that vector grows, unlike a pointer.
    int owner;
    int depth;
};

}  // namespace

minutes_outline::minutes_outline(const QJsonObject& root, int maxDepth)
    : m_cut(std::max(0, root.value("cutObjects").toInt())) {
    const QString rootId = root.value("nodeId").toString();
    m_nodes.push_back({rootId, root.value("name").toString(), -1, {}, !rootId.isEmpty()});
    m_seen.insert(rootId);
    std::vector<level> levels{{root.value("subs").toArray(), 0, 0, 0}};
    while (!levels.empty()) {
        level& current = levels.back();
        if (current.next >= current.subs.size()) {
            levels.pop_back();
            continue;
        }
        const QJsonValue element = current.subs.at(current.next++);
        // The root's level has depth 0: with maxDepth 2, children and grandchildren are kept and
        // the next level is clipped.
        if (current.depth + 1 > maxDepth) {
            m_nodes[static_cast<size_t>(current.owner)].clipped_below = true;
            clip_below(element, m_nodes[static_cast<size_t>(current.owner)].id);
            continue;
        }
        // An element that is not an object is a topic without id and name.
        const QJsonObject sub = element.toObject();
        const QString id = sub.value("nodeId").toString();
        // Must be asked before the insert below, or the id would count as seen already.
        const bool matchable = !id.isEmpty() && !m_seen.contains(id);
        m_seen.insert(id);
        const int added = static_cast<int>(m_nodes.size());
        m_nodes.push_back({id, sub.value("name").toString(), current.owner, {}, matchable});
        m_nodes[static_cast<size_t>(current.owner)].children.push_back(added);
        // `current` may move with the vector.
        const int depth = current.depth + 1;
        levels.push_back({sub.value("subs").toArray(), 0, added, depth});
    }
}

QHash<QString, QString> minutes_outline::parents() const {
    QHash<QString, QString> above = m_clipped;
    // The root has no parent to index, so it is entered apart from the loop.
    if (m_nodes[0].matchable) above.insert(m_nodes[0].id, QString());
    for (const node& topic : m_nodes)
        if (topic.matchable && topic.parent >= 0)
            above.insert(topic.id, m_nodes[static_cast<size_t>(topic.parent)].id);
    return above;
}

void minutes_outline::clip_below(const QJsonValue& sub, const QString& above) {
    std::vector<std::pair<QJsonValue, QString>> left{{sub, above}};
    while (!left.empty()) {
        const QJsonObject topic = left.back().first.toObject();
        // Copied out before pop_back destroys the entry.
        const QString parent = left.back().second;
        left.pop_back();
        const QString id = topic.value("nodeId").toString();
        if (!id.isEmpty() && !m_seen.contains(id)) m_clipped.insert(id, parent);
        m_seen.insert(id);
        for (const QJsonValue& child : topic.value("subs").toArray()) left.emplace_back(child, id);
    }
}

}  // namespace mardusk::velorin::model
