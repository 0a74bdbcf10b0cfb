// The other participants' edits, and own commands replayed on a reloaded list: each applied by
// ids, as the server applies the command.
#include "model/treemodel.h"

#include "model/minutes_outline.h"
#include "service/meeting_minutes_service.h"

#include <QJsonArray>

#include <algorithm>
#include <iterator>

namespace mardusk::velorin::model {

void treemodel::clip_id(const QString& id, const QString& parentId, treeitem* above) {
    if (above) above->set_clipped(true);
    if (id.isEmpty() || m_clipped.contains(id)) return;
    m_clipped.insert(id, parentId);
    emit clipped_topics_changed();
}

void treemodel::move_clipped(const QString& id, const QString& parentId) {
    const QString left = m_clipped.value(id);
    for (auto at = m_clipped.begin(); at != m_clipped.end(); ++at)
        if (!left.isEmpty() && at.value() == left) at.value().clear();
    m_clipped.insert(id, parentId);
}

void treemodel::unclip(const QString& id) {
    const QString above = m_clipped.take(id);
    for (auto at = m_clipped.begin(); at != m_clipped.end(); ++at)
        if (at.value() == id) at.value() = above;
}

QStringList treemodel::clipped_under(const QSet<QString>& ids) const {
    // Per topic left out, whether its chain of topics above reaches one of `ids`; each chain is
    // walked once.
    QHash<QString, bool> within;
    QStringList below;
    for (auto topic = m_clipped.begin(); topic != m_clipped.end(); ++topic) {
        QStringList chain;
        QString at = topic.key();
        bool reached = false;
        while (!at.isEmpty() && m_clipped.contains(at) && !within.contains(at)) {
            chain.append(at);
            at = m_clipped.value(at);
            if (ids.contains(at)) {
                reached = true;
                at.clear();
            } else if (chain.size() > m_clipped.size()) {  // a loop no server outline has
                at.clear();
            }
        }
        if (!at.isEmpty() && within.contains(at)) reached = within.value(at);
        for (const QString& id : chain) within.insert(id, reached);
    }
    for (auto topic = within.begin(); topic != within.end(); ++topic)
        if (topic.value()) below.append(topic.key());
    // Sent in the same order however the hash lays them out.
    below.sort();
    return below;
}

treemodel::outcome treemodel::apply_create(const QString& id, const QString& name,
                                           const QString& parentId, int order) {
    if (id.isEmpty()) return outcome::ignored;
    if (parentId.isEmpty()) {
        // The minutes themselves were named; other minutes than these mean this tree is stale.
        if (id != m_root->id()) return outcome::unknown;
        m_root->set_name(name);
        return outcome::applied;
    }
    treeitem* existing = find(id);
    if ((existing && existing->created()) || m_clipped.contains(id)) return outcome::ignored;
    treeitem* parent = known(parentId);
    if (!parent) {
        if (!m_clipped.contains(parentId)) return outcome::unknown;
        clip_id(id, parentId, nullptr);
        return outcome::applied;
    }
    if (depth(parent) >= kMaxDepth) {
        clip_id(id, parentId, parent);
        return outcome::applied;
    }
    if (!existing) {
        auto node = std::make_unique<treeitem>(id, name, nullptr);
        node->set_created(true);
        attach(parent, row_for(parent, order), std::move(node));
        return outcome::applied;
    }
    // An own new topic, replayed on a list that does not hold it yet: it stays where it shows
    // unless the server puts it elsewhere among the topics it knows.
    int known = 0;
    for (int row = 0; row < parent->child_count(); ++row) known += parent->child(row)->created();
    const int wanted = order < 0 || order > known ? known : order;
    if (existing->parent() != parent || order_of(existing) != wanted)
        relocate(existing, parent, row_for(parent, wanted, existing));
    existing->set_created(true);
    if (existing->name() != name) {
        existing->set_name(name);
        const QModelIndex index = index_of(existing);
        emit dataChanged(index, index);
    }
    existing->set_changed(false);
    return outcome::applied;
}

treemodel::outcome treemodel::apply_rename(const QString& id, const QString& name) {
    if (id.isEmpty()) return outcome::ignored;
    // The subject field keeps its text until the next load.
    if (id == m_root->id()) {
        m_root->set_name(name);
        return outcome::applied;
    }
    treeitem* node = known(id);
    if (!node) return m_clipped.contains(id) ? outcome::ignored : outcome::unknown;
    node->set_name(name);
    const QModelIndex index = index_of(node);
    emit dataChanged(index, index);
    return outcome::applied;
}

treemodel::outcome treemodel::apply_delete(const QString& id) {
    if (id.isEmpty() || id == m_root->id()) return outcome::ignored;
    if (m_clipped.contains(id)) {
        // Its sub-topics take its place, as deep as it was: still left out.
        unclip(id);
        emit clipped_topics_changed();
        return outcome::applied;
    }
    treeitem* node = known(id);
    // Gone already, as the server has it.
    if (!node) return outcome::ignored;
    bool clipped = false;
    height(node, &clipped);
    dissolve(node);
    // Sub-topics left out below it come up a level, where they would show.
    return clipped ? outcome::unknown : outcome::applied;
}

void treemodel::dissolve(treeitem* node) {
    treeitem* parent = node->parent();
    const int row = node->row();
    const int children = node->child_count();
    if (children > 0) {
        beginMoveRows(index_of(node), 0, children - 1, index_of(parent), row + 1);
        for (int i = 0; i < children; ++i) parent->attach_child(row + 1 + i, node->take_child(0));
        endMoveRows();
    }
    remove_children(parent, row, 1);
}

treemodel::outcome treemodel::prepare_move(treeitem* node, treeitem* destination) {
    treeitem* parent = node->parent();
    if (!parent || lies_within(destination, node)) return outcome::ignored;
    const treeitem* previous = known_before(node);
    const bool indent = previous && previous->id() == destination->id();
    bool clipped = false;
    int tallest = height(node, &clipped);
    const int first = node->row() + 1;
    if (!indent)
        for (int row = first; row < parent->child_count(); ++row) {
            if (lies_within(destination, parent->child(row))) return outcome::ignored;
            tallest = std::max(tallest, 1 + height(parent->child(row), &clipped));
        }
    if (clipped || depth(destination) + tallest > kMaxDepth) return outcome::unknown;
    if (!indent) relocate_children(parent, first, node);
    return outcome::applied;
}

treemodel::outcome treemodel::apply_move(const QString& id, const QString& parentId, int order) {
    if (id.isEmpty()) return outcome::ignored;
    treeitem* destination = known(parentId);
    treeitem* node = known(id);
    if (!node) {
        if (!m_clipped.contains(id)) return outcome::unknown;
        // A topic left out stays out below another left out or below the deepest kept; else
        // it comes up where it would show.
        if (m_clipped.contains(parentId)) {
            move_clipped(id, parentId);
            return outcome::ignored;
        }
        if (!destination || depth(destination) < kMaxDepth) return outcome::unknown;
        destination->set_clipped(true);
        move_clipped(id, parentId);
        return outcome::ignored;
    }
    if (!destination || node == m_root.get())
        return destination ? outcome::ignored : outcome::unknown;
    const outcome prepared = prepare_move(node, destination);
    if (prepared != outcome::applied) return prepared;
    relocate(node, destination, row_for(destination, order, node));
    return outcome::applied;
}

bool treemodel::already_applied(const sent_command& command) const {
    if (command.what != sent_command::move) return false;
    // Topics move only to another parent: under that one, the list made after the move, and
    // later edits may have changed its row.
    const treeitem* node = known(command.id);
    const treeitem* destination = known(command.parent);
    return node && destination && node->parent() == destination;
}

treemodel::outcome treemodel::apply(const sent_command& command) {
    switch (command.what) {
        case sent_command::create:
            return apply_create(command.id, command.name, command.parent, command.order);
        case sent_command::rename:
            return apply_rename(command.id, command.name);
        case sent_command::remove:
            return apply_delete(command.id);
        case sent_command::move:
            return apply_move(command.id, command.parent, command.order);
    }
    return outcome::ignored;
}

void treemodel::request_reload() {
    // The list on its way gets every notice heard since its request applied again.
    if (!m_list_marks.empty()) return;
    // Quietly: the view takes the list as it takes every list, and the user keeps editing.
    m_service->get_list_by_node();
}

void treemodel::follow(const sent_command& applied, bool listed) {
    if (!m_server || (listed && m_server->already_applied(applied))) return;
    // The server passes over a move of a topic, or to one, that it no longer has.
    if (applied.what == sent_command::move &&
        (!m_server->known(applied.id) || !m_server->known(applied.parent)) && copy_is_whole())
        return;
    if (m_server->apply(applied) == outcome::unknown) drop_copy();
}

bool treemodel::copy_is_whole() const {
    if (!m_server || !m_server->m_clipped.isEmpty()) return false;
    bool clipped = false;
    height(m_server->m_root.get(), &clipped);
    return !clipped;
}

void treemodel::drop_copy() {
    m_server.reset();
    ++m_copy_generation;
}

QJsonObject treemodel::to_json(const treeitem* node) const {
    QJsonArray subs;
    for (int row = 0; row < node->child_count(); ++row) subs.append(to_json(node->child(row)));
    return {{"nodeId", node->id()}, {"name", node->name()}, {"subs", subs}};
}

void treemodel::rebase() {
    // Topics left out for their depth are in the copy by their ids only: where they come into
    // reach, it is given up and only a list shows them. An own command that names what the copy
    // lacks is passed over, as the server will pass over or refuse it.
    if (!m_server) return request_reload();
    std::vector<sent_command> travelling;
    std::copy_if(m_sent.begin(), m_sent.end(), std::back_inserter(travelling),
                 [](const sent_command& command) { return !command.in_copy; });
    reshape_to(minutes_outline(to_json(m_server->m_root.get()), kMaxDepth), travelling);
    // What the copy leaves out for its depth is not in its text. It is marked before the own
    // commands go again: a removal among them may bring those topics up.
    m_clipped = m_server->m_clipped;
    m_cut_topics = m_server->m_cut_topics;
    std::vector<const treeitem*> left{m_server->m_root.get()};
    while (!left.empty()) {
        const treeitem* at = left.back();
        left.pop_back();
        if (treeitem* shown = known(at->id()); shown && at->clipped()) shown->set_clipped(true);
        for (int row = 0; row < at->child_count(); ++row) left.push_back(at->child(row));
    }
    replay(travelling, false);
    emit clipped_topics_changed();
}

void treemodel::settle(outcome result, bool reshapes) {
    const bool reordered =
        reshapes && std::any_of(m_sent.begin(), m_sent.end(), [](const sent_command& command) {
            return command.what != sent_command::rename;
        });
    if (result == outcome::unknown || reordered) rebase();
}

void treemodel::confirm_listed(const minutes_outline& outline) {
    const QSet<QString>& listed = outline.ids();
    for (const QString& id : m_confirmed)
        if (!listed.contains(id)) m_removed.insert(id);
    m_confirmed.unite(listed);
}

void treemodel::hear(const sent_command& notice) {
    if (notice.what == sent_command::create) m_confirmed.insert(notice.id);
    // A removal tells where a list was made only when it is the first of a topic the server
    // had: the server answers the removal of a topic it lacks as done.
    const bool first_removal = notice.what == sent_command::remove &&
                               m_confirmed.contains(notice.id) && !m_removed.contains(notice.id) &&
                               !m_restored_list_travels;
    if (notice.what == sent_command::remove) m_removed.insert(notice.id);
    if (!notice.in_copy) follow(notice);
    if (!m_list_marks.empty()) {
        m_heard.push_back(notice);
        m_heard.back().in_copy = false;
        m_heard.back().first_removal = first_removal;
        m_heard.back().seq = m_next_seq++;
        m_heard.back().heard = true;
    }
}

bool treemodel::may_be_listed(const sent_command& notice) const {
    if (m_unsure_list.seq < 0) return false;
    // The copy has followed the notices heard since, older ones too: it may have moved the topic
    // away from the parent the list shows it under.
    const auto listed = m_unsure_list.parents.find(notice.id);
    if (listed != m_unsure_list.parents.end() && listed.value() == notice.parent) return true;
    return m_server ? m_server->already_applied(notice) : already_applied(notice);
}

void treemodel::heard_after_list(const sent_command& heard, bool applied) {
    if (m_unsure_list.seq < 0) return;
    // The server answers in the order it applies, and ids are never reused: an own command sent
    // after the list came, and the removal of a topic the list holds, were applied after it was
    // made.
    const bool sent_since = heard.own && heard.seq >= m_unsure_list.seq;
    const bool removed_since =
        applied && heard.what == sent_command::remove && m_unsure_list.parents.contains(heard.id);
    // Its ids go with the next list: letting go of an outline's ids is a list's cost, not a
    // notice's.
    if (sent_since || removed_since) m_unsure_list.seq = -1;
}

bool treemodel::heard_before_copy() const {
    // The server answers in the order it applies: a notice that comes before the answer to an
    // own command the copy's list showed applied was sent before that list was made. A listed
    // topic tells nothing of a creation sent again: an earlier one may have made it.
    return std::any_of(m_sent.begin(), m_sent.end(), [&](const sent_command& command) {
        return command.in_copy && !command.unsent && command.seq >= m_restored_seq &&
               command.what != sent_command::create;
    });
}

void treemodel::on_node_created_remotely(const QString& id, const QString& content,
                                         const QString& parentid, int row) {
    if (heard_before_copy()) return;
    hear({0, sent_command::create, id, content, parentid, row});
    settle(apply_create(id, content, parentid, row), true);
}

void treemodel::on_node_updated_remotely(const QString& id, const QString& content) {
    if (heard_before_copy()) return;
    hear({0, sent_command::rename, id, content, {}, 0});
    const outcome result = apply_rename(id, content);
    // An own rename not answered yet reaches the server after this one: the last of them stays.
    const auto own = std::find_if(m_sent.rbegin(), m_sent.rend(), [&](const sent_command& command) {
        return command.what == sent_command::rename && command.id == id;
    });
    if (own != m_sent.rend()) apply_rename(id, own->name);
    settle(result, false);
}

void treemodel::on_node_deleted_remotely(const QString& id) {
    if (heard_before_copy()) return;
    const sent_command notice{0, sent_command::remove, id, {}, {}, 0};
    heard_after_list(notice, true);
    hear(notice);
    settle(apply_delete(id), true);
}

void treemodel::on_node_moved_remotely(const QString& id, const QString& dstparentid, int dstrow) {
    const sent_command notice{0, sent_command::move, id, {}, dstparentid, dstrow};
    if (heard_before_copy()) return;
    if (may_be_listed(notice)) {
        // Applied again, a move the list holds would make the topic adopt its siblings once
        // more; yet a topic dragged among its siblings moves to the parent it has too. Only a
        // list asked for now tells which this is.
        drop_copy();
        hear(notice);
        return request_reload();
    }
    hear(notice);
    settle(apply_move(id, dstparentid, dstrow), true);
}

void treemodel::on_own_command_answered(const QString& id, bool applied) {
    // The server answers in the order it took the commands. Commands that never left get no
    // answer, and those sent before the road last came back had theirs lost with it: the list
    // asked for then tells what became of them.
    const auto answered =
        std::find_if(m_sent.begin(), m_sent.end(), [&](const sent_command& command) {
            return command.id == id && !command.unsent && command.seq >= m_restored_seq;
        });
    if (answered == m_sent.end()) return;
    heard_after_list(*answered, applied);
    answer(answered, applied);
}

void treemodel::on_command_unsent(int seq) {
    const auto unsent =
        std::find_if(m_sent.begin(), m_sent.end(),
                     [&](const sent_command& command) { return command.seq == seq; });
    if (unsent != m_sent.end()) answer(unsent, false);
}

void treemodel::on_link_restored() {
    // Notices of what others did meanwhile were lost, and maybe the answers to own commands sent
    // before: a list asked for now tells what the server has, the copy included.
    // A command that could not leave shows the road was down then: those sent since went out
    // on the road that is back, before this was heard, and are answered on it.
    m_restored_seq = m_last_unsent_seq >= m_restored_seq ? m_last_unsent_seq + 1 : m_next_seq;
    m_restored_list_travels = true;
    ++m_returns;
    drop_copy();
    m_service->get_list_by_node();
}

std::vector<treemodel::sent_command> treemodel::take_doubtful(const list_mark& listed) {
    std::vector<sent_command> doubtful;
    // A list asked for before the road came back may have been made before they reached the
    // server, however few commands went out since it was asked.
    if (listed.returns != m_returns) return doubtful;
    // A command that never left is answered by its own refusal.
    const auto sent_before = [&](const sent_command& command) {
        return command.seq < m_restored_seq && !command.unsent;
    };
    std::copy_if(m_sent.begin(), m_sent.end(), std::back_inserter(doubtful), sent_before);
    for (const sent_command& command : doubtful) m_revealing.remove(command.seq);
    m_sent.erase(std::remove_if(m_sent.begin(), m_sent.end(), sent_before), m_sent.end());
    return doubtful;
}

void treemodel::create_doubtful_again(const std::vector<sent_command>& doubtful,
                                      const QSet<QString>& listed) {
    // A topic the list lacks never reached the server, or was refused unheard: it goes again.
    // One no longer shown was taken away by a rebase over a copy that lost its parent: it is
    // refused, and goes again below what is left, or is told. One the user removed, or the
    // server had and no longer has, stays gone: the removal's answer may have come already.
    for (const sent_command& command : doubtful) {
        if (command.what != sent_command::create || command.parent.isEmpty()) continue;
        treeitem* node = find(command.id);
        if (node && !node->created())
            create_with_ancestors(node);
        else if (!node && !listed.contains(command.id) && !m_given_up.contains(command.id) &&
                 !m_removed.contains(command.id))
            create_again(command);
    }
}

void treemodel::answer(std::deque<sent_command>::iterator answered, bool applied) {
    const sent_command command = *answered;
    m_sent.erase(answered);
    const bool reveals = m_revealing.remove(command.seq);
    if (applied && command.what == sent_command::create) {
        m_create_refusals.remove(command.id);
        // A list read while it travelled lacked the topic and showed it as new: the server took
        // it after all. Known again, it goes with a removal heard next, or with the list asked
        // for once the creation is answered, as any topic of the server's.
        if (treeitem* node = find(command.id); node && !node->created()) node->set_created(true);
    }
    if (applied) {
        // A list on its way may have been made before the server applied it.
        hear(command);
        m_revealed = m_revealed || reveals;
        return list_once_revealed();
    }
    if (command.what == sent_command::create && !command.parent.isEmpty())
        return create_again(command);
    // The server kept its outline: this one shows it again, and the user learns why.
    rebase();
    list_once_revealed();
    if (!lost_by_refusal(command)) return;
    refused_edit what = refused_edit::subject;
    if (command.what == sent_command::remove)
        what = refused_edit::remove;
    else if (command.what == sent_command::move)
        what = refused_edit::move;
    else if (command.what == sent_command::rename && command.id != m_root->id())
        what = refused_edit::rename;
    emit edit_refused(what, command.edit < 0 ? command.name : command.acted,
                      command.edit < 0 ? command.seq : command.edit);
}

void treemodel::list_once_revealed() {
    if (!m_revealed || !m_revealing.isEmpty()) return;
    m_revealed = false;
    // Every list on its way may have been made before: only one asked for now shows them.
    m_service->get_list_by_node();
}

bool treemodel::lost_by_refusal(const sent_command& refused) const {
    // Any other edit of a topic whose creation was given up is told too: it is an edit of its
    // own, and the note lists each.
    if (refused.what != sent_command::rename) return true;
    // Giving the topic up told of the name it showed: the text of every rename on its way.
    if (m_given_up.contains(refused.id)) return false;
    // A later creation or rename of the topic, still on its way, carries the text the user
    // typed last: a refused creation goes again with the name the topic shows, and a topic the
    // user removed took its text along.
    return std::none_of(m_sent.begin(), m_sent.end(), [&](const sent_command& later) {
        return later.seq > refused.seq && later.id == refused.id &&
               later.what != sent_command::move;
    });
}

void treemodel::create_again(const sent_command& refused) {
    const auto pending = [&](sent_command::kind what) {
        return std::any_of(m_sent.begin(), m_sent.end(), [&](const sent_command& command) {
            return command.id == refused.id && command.what == what;
        });
    };
    // Removed by the user meanwhile, or sent once more already: that one's answer decides.
    const bool removed = pending(sent_command::remove);
    const bool settled = removed || pending(sent_command::create);
    // A server that keeps refusing the topic will refuse it again: it goes, and the user is told.
    const int refusals = removed ? 0 : m_create_refusals.value(refused.id) + 1;
    const bool give_up = !settled && refusals > kCreateRetries;
    if (!removed) m_create_refusals.insert(refused.id, refusals);
    // Unknown to the server, it keeps its place while the outline becomes the server's with the
    // own commands still travelling, which pass over it as the server does.
    treeitem* node = find(refused.id);
    if (node && !settled) node->set_created(false);
    rebase();
    if (settled) return;
    node = find(refused.id);
    if (give_up) {
        m_create_refusals.remove(refused.id);
        const QString name = node ? node->name() : refused.name;
        // Its sub-topics being typed stay, in its place; the text being typed in it goes with
        // it, as with a topic the user removes.
        if (node && !node->created()) {
            m_removing = {node->parent(), node->row(), 1};
            dissolve(node);
            m_removing = {};
        }
        m_given_up.insert(refused.id);
        // A topic never named took nothing the user typed along.
        if (!name.isEmpty()) emit edit_refused(refused_edit::create, name, refused.seq);
        return;
    }
    if (!node) {
        // A list took it away: the server never had it. Its text goes again below the nearest
        // topic above it that is left.
        treeitem* parent = known(refused.parent);
        for (const QString& id : refused.above)
            if (!parent) parent = known(id);
        if (!parent) parent = m_root.get();
        attach(parent, parent->child_count(),
               std::make_unique<treeitem>(refused.id, refused.name, nullptr));
        node = find(refused.id);
    }
    create_with_ancestors(node);
}

}  // namespace mardusk::velorin::model
