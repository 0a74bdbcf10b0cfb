// Loading the server's list: a fresh tree, or the shown one changed into the server's with the
// new topics not named yet kept where they stand and own later commands replayed on top.
#include "model/minutes_outline.h"
#include "model/treemodel.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace mardusk::velorin::model {

namespace {

// A topic of the tree to come: one of the list's, or a new one of this outline kept.
struct place {
    QString id;
    QString name;
    int parent;
    std::vector<int> children;
    // The node that shows it; null for a topic the list brings.
    treeitem* node;
    bool listed;
    bool clipped_below;
};

}  // namespace

void treemodel::reset_to(const minutes_outline& outline) {
    beginResetModel();
    const auto& nodes = outline.nodes();
    m_root = std::make_unique<treeitem>(nodes[0].id, nodes[0].name, nullptr);
    m_root->set_created(true);
    m_root->set_clipped(nodes[0].clipped_below);
    std::vector<treeitem*> made(nodes.size(), nullptr);
    made[0] = m_root.get();
    for (size_t i = 1; i < nodes.size(); ++i) {
        treeitem* parent = made[static_cast<size_t>(nodes[i].parent)];
        auto node = std::make_unique<treeitem>(nodes[i].id, nodes[i].name, nullptr);
        node->set_created(true);
        node->set_clipped(nodes[i].clipped_below);
        made[i] = node.get();
        parent->attach_child(parent->child_count(), std::move(node));
    }
    m_index.clear();
    for (int row = 0; row < m_root->child_count(); ++row) index_subtree(m_root->child(row));
    m_clipped = outline.clipped();
    m_cut_topics = outline.cut();
    endResetModel();
}

void treemodel::reshape_to(const minutes_outline& outline,
                           const std::vector<sent_command>& replayed) {
    std::vector<place> places;
    QHash<const treeitem*, int> place_index;
    for (const auto& listed : outline.nodes()) {
        // A topic shown as not yet known to the server that the list holds is the one listed:
        // its creation reached the server after all, the answer lost or not heard yet.
        treeitem* node = listed.matchable ? find(listed.id) : nullptr;
        places.push_back({listed.id, listed.name, listed.parent, listed.children, node, true,
                          listed.clipped_below});
        if (node) place_index.insert(node, static_cast<int>(places.size()) - 1);
    }
    places[0].node = m_root.get();
    place_index.insert(m_root.get(), 0);
    m_root->set_id(places[0].id);
    if (m_root->name() != places[0].name) {
        m_root->set_name(places[0].name);
        emit headerDataChanged(Qt::Horizontal, 0, 0);
    }
    m_root->set_changed(false);
    m_root->set_created(true);

    // Where a kept topic goes: behind the nearest topic before it that stays under the same
    // parent, else first under that parent; a parent the server no longer has is replaced by
    // the place it would have had.
    QSet<QString> created_later;
    for (const sent_command& command : replayed)
        if (command.what == sent_command::create && command.own && !command.heard)
            created_later.insert(command.id);
    const auto place_of = [&](const treeitem* node) {
        for (;;) {
            const treeitem* parent = node->parent();
            const int parent_place = place_index.value(parent, -1);
            for (int row = node->row() - 1; row >= 0; --row) {
                const int before = place_index.value(parent->child(row), -1);
                if (before < 0) continue;
                const int owner = places[static_cast<size_t>(before)].parent;
                if (parent_place >= 0 && owner != parent_place) continue;
                const auto& siblings = places[static_cast<size_t>(owner)].children;
                const auto at = std::find(siblings.begin(), siblings.end(), before);
                return std::make_pair(owner, static_cast<int>(at - siblings.begin()) + 1);
            }
            if (parent_place >= 0) return std::make_pair(parent_place, 0);
            node = parent;
        }
    };
    std::vector<treeitem*> left;
    for (int row = m_root->child_count() - 1; row >= 0; --row) left.push_back(m_root->child(row));
    while (!left.empty()) {
        treeitem* node = left.back();
        left.pop_back();
        for (int row = node->child_count() - 1; row >= 0; --row) left.push_back(node->child(row));
        if (place_index.contains(node)) continue;
        // Own topics not on the list yet stay; their creations are replayed below.
        if (node->created() && !created_later.contains(node->id())) continue;
        node->set_created(false);
        const auto [owner, position] = place_of(node);
        const int added = static_cast<int>(places.size());
        places.push_back({node->id(), node->name(), owner, {}, node, false, false});
        auto& siblings = places[static_cast<size_t>(owner)].children;
        siblings.insert(siblings.begin() + position, added);
        place_index.insert(node, added);
    }

    // Top down, every parent's children become the places' in their order; then whatever
    // follows them goes.
    std::vector<int> order{0};
    for (size_t next = 0; next < order.size(); ++next) {
        const place& parent = places[static_cast<size_t>(order[next])];
        for (size_t row = 0; row < parent.children.size(); ++row) {
            place& child = places[static_cast<size_t>(parent.children[row])];
            order.push_back(parent.children[row]);
            if (!child.node) {
                auto node = std::make_unique<treeitem>(child.id, child.name, nullptr);
                node->set_created(true);
                child.node = node.get();
                attach(parent.node, static_cast<int>(row), std::move(node));
            } else {
                relocate(child.node, parent.node, static_cast<int>(row));
            }
            treeitem* node = child.node;
            node->set_clipped(child.clipped_below);
            if (!child.listed) continue;
            node->set_created(true);
            node->set_changed(false);
            if (node->name() != child.name) {
                node->set_name(child.name);
                node->set_changed(false);
                const QModelIndex index = index_of(node);
                emit dataChanged(index, index);
            }
        }
    }
    for (const int at : order) {
        const place& parent = places[static_cast<size_t>(at)];
        const int kept = static_cast<int>(parent.children.size());
        if (parent.node->child_count() > kept)
            remove_children(parent.node, kept, parent.node->child_count() - kept);
    }
    m_root->set_clipped(places[0].clipped_below);
    m_clipped = outline.clipped();
    m_cut_topics = outline.cut();
}

void treemodel::replay(const std::vector<sent_command>& replayed, bool listed) {
    // A topic whose parent is gone stays where it shows, unknown to the server, until the
    // server answers its creation.
    for (const sent_command& command : replayed) {
        if (listed && already_applied(command)) continue;
        // An own command that brings up topics left out for their depth, applied again after
        // another's edit: only a list made once the server applied it shows them.
        if (apply(command) == outcome::unknown && command.own && !command.heard)
            m_revealing.insert(command.seq);
    }
}

}  // namespace mardusk::velorin::model
