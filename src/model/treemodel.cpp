#include "model/treemodel.h"

#include "model/minutes_outline.h"
#include "service/meeting_minutes_service.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace mardusk::velorin::model {

namespace {

constexpr int kColumns = 2;

// The row right after `anchor` once `node` has left its place.
int row_after(const treeitem* anchor, const treeitem* node) {
    int row = anchor->row();
    if (node->parent() == anchor->parent() && node->row() < row) --row;
    return row + 1;
}

}  // namespace

treemodel::treemodel(std::shared_ptr<service::meeting_minutes_service> service, QObject* parent)
    : QAbstractItemModel(parent), m_service(std::move(service)), m_root(new treeitem) {
    using service::meeting_minutes_service;
    auto* source = m_service.get();
    connect(source, &meeting_minutes_service::node_created_received, this,
            &treemodel::on_node_created_remotely, Qt::QueuedConnection);
    connect(source, &meeting_minutes_service::node_updated_received, this,
            &treemodel::on_node_updated_remotely, Qt::QueuedConnection);
    connect(source, &meeting_minutes_service::node_deleted_received, this,
            &treemodel::on_node_deleted_remotely, Qt::QueuedConnection);
    connect(source, &meeting_minutes_service::node_moved_received, this,
            &treemodel::on_node_moved_remotely, Qt::QueuedConnection);
    // Another's refused edit changed nothing anywhere; an own one is answered to this outline.
    connect(source, &meeting_minutes_service::own_command_answered, this,
            &treemodel::on_own_command_answered, Qt::QueuedConnection);
    // A list may be older than the notices heard after its request left: they are applied again
    // on it.
    connect(
        source, &meeting_minutes_service::minutes_list_requested, this,
        [this] {
            m_list_marks.push_back({m_next_seq, m_server ? m_copy_generation : -1, m_returns});
        },
        Qt::DirectConnection);
    connect(source, &meeting_minutes_service::minutes_list_retrieve_failed, this,
            &treemodel::on_list_request_ended, Qt::DirectConnection);
    connect(source, &meeting_minutes_service::link_restored, this, &treemodel::on_link_restored,
            Qt::QueuedConnection);
}

treemodel::treemodel() : m_root(new treeitem) {}

treemodel::~treemodel() = default;

treeitem* treemodel::item(const QModelIndex& index) const {
    return index.isValid() ? static_cast<treeitem*>(index.internalPointer()) : m_root.get();
}

QModelIndex treemodel::index_of(treeitem* node) const {
    if (!node || node == m_root.get()) return {};
    return createIndex(node->row(), 0, node);
}

treeitem* treemodel::find(const QString& id) const {
    return id.isEmpty() ? nullptr : m_index.value(id);
}

treeitem* treemodel::known(const QString& id) const {
    if (!id.isEmpty() && id == m_root->id()) return m_root.get();
    treeitem* node = find(id);
    return node && node->created() ? node : nullptr;
}

bool treemodel::lies_within(const treeitem* node, const treeitem* ancestor) {
    for (; node; node = node->parent())
        if (node == ancestor) return true;
    return false;
}

int treemodel::depth(const treeitem* node) {
    int levels = 0;
    for (node = node->parent(); node; node = node->parent()) ++levels;
    return levels;
}

int treemodel::height(const treeitem* node, bool* clipped) {
    int highest = 0;
    std::vector<std::pair<const treeitem*, int>> left{{node, 1}};
    while (!left.empty()) {
        const auto [at, level] = left.back();
        left.pop_back();
        highest = std::max(highest, level);
        if (clipped && at->clipped()) *clipped = true;
        for (int row = 0; row < at->child_count(); ++row)
            left.emplace_back(at->child(row), level + 1);
    }
    return highest;
}

bool treemodel::clipped_within_reach() const {
    std::vector<std::pair<const treeitem*, int>> left{{m_root.get(), 0}};
    while (!left.empty()) {
        const auto [at, level] = left.back();
        left.pop_back();
        if (at->clipped() && level < kMaxDepth) return true;
        for (int row = 0; row < at->child_count(); ++row)
            left.emplace_back(at->child(row), level + 1);
    }
    return false;
}

bool treemodel::outdent_reveals_clipped(const QModelIndex& index) const {
    if (!index.isValid()) return false;
    const treeitem* node = item(index);
    const treeitem* parent = node->parent();
    bool clipped = false;
    for (int row = node->row(); row < parent->child_count(); ++row)
        height(parent->child(row), &clipped);
    return clipped;
}

void treemodel::index_subtree(treeitem* node) {
    std::vector<treeitem*> left{node};
    while (!left.empty()) {
        treeitem* at = left.back();
        left.pop_back();
        // A second topic with an id already known is one no notice can name.
        if (!at->id().isEmpty() && !m_index.contains(at->id())) m_index.insert(at->id(), at);
        for (int row = 0; row < at->child_count(); ++row) left.push_back(at->child(row));
    }
}

void treemodel::unindex_subtree(treeitem* node) {
    std::vector<treeitem*> left{node};
    while (!left.empty()) {
        treeitem* at = left.back();
        left.pop_back();
        const auto found = m_index.find(at->id());
        if (found != m_index.end() && found.value() == at) m_index.erase(found);
        for (int row = 0; row < at->child_count(); ++row) left.push_back(at->child(row));
    }
}

void treemodel::attach(treeitem* parent, int row, std::unique_ptr<treeitem> node) {
    beginInsertRows(index_of(parent), row, row);
    treeitem* added = node.get();
    parent->attach_child(row, std::move(node));
    index_subtree(added);
    endInsertRows();
}

void treemodel::relocate(treeitem* node, treeitem* parent, int row) {
    treeitem* source = node->parent();
    const int sourceRow = node->row();
    if (source == parent && sourceRow == row) return;
    // Qt counts the destination before the node is taken out.
    const int qtRow = source == parent && row > sourceRow ? row + 1 : row;
    if (!beginMoveRows(index_of(source), sourceRow, sourceRow, index_of(parent), qtRow)) return;
    parent->attach_child(row, source->take_child(sourceRow));
    endMoveRows();
}

void treemodel::relocate_children(treeitem* parent, int first, treeitem* destination) {
    const int last = parent->child_count() - 1;
    if (first > last) return;
    if (!beginMoveRows(index_of(parent), first, last, index_of(destination),
                       destination->child_count()))
        return;
    for (int row = first; row <= last; ++row)
        destination->attach_child(destination->child_count(), parent->take_child(first));
    endMoveRows();
}

void treemodel::remove_children(treeitem* parent, int position, int count) {
    beginRemoveRows(index_of(parent), position, position + count - 1);
    for (int row = position; row < position + count; ++row) unindex_subtree(parent->child(row));
    parent->remove_children(position, count);
    endRemoveRows();
}

int treemodel::row_for(const treeitem* parent, int order, const treeitem* leaving) {
    // Rows counted without the leaving node; the new topics take rows the known ones skip.
    const bool leaves = leaving && leaving->parent() == parent;
    const int leaving_row = leaves ? leaving->row() : -1;
    std::vector<int> taken;
    for (const treeitem* child : parent->new_children())
        if (child != leaving)
            taken.push_back(child->row() - (leaves && leaving_row < child->row()));
    const int rows = parent->child_count() - (leaves ? 1 : 0);
    const int known = rows - static_cast<int>(taken.size());
    if (order < 0 || order >= known) return rows;
    std::sort(taken.begin(), taken.end());
    int row = order;
    for (const int at : taken)
        if (at <= row) ++row;
    return row;
}

int treemodel::order_of(const treeitem* node) {
    const treeitem* parent = node->parent();
    if (!parent) return 0;
    const int row = node->row();
    int known = row;
    for (const treeitem* child : parent->new_children())
        known -= child != node && child->row() < row;
    return known;
}

treeitem* treemodel::known_before(const treeitem* node) {
    const treeitem* parent = node->parent();
    if (!parent) return nullptr;
    for (int row = node->row() - 1; row >= 0; --row)
        if (parent->child(row)->created()) return parent->child(row);
    return nullptr;
}

void treemodel::load(const QJsonObject& root) {
    const minutes_outline outline(root, kMaxDepth);
    const list_mark mark =
        m_list_marks.empty() ? list_mark{m_next_seq, -1, m_returns} : m_list_marks.front();
    if (!m_list_marks.empty()) m_list_marks.pop_front();
    confirm_listed(outline);
    if (mark.returns == m_returns) m_restored_list_travels = false;
    if (mark.copy == m_copy_generation && m_server) {
        // The copy has followed the server since before this list was made: the list may only
        // be older, or hold notices not heard yet.
        forget_heard();
        rebase();
        return;
    }
    // What the server did with commands whose answers may be lost, the list shows; a topic it
    // lacks stays here unknown to the server, to go again.
    const std::vector<sent_command> doubtful = take_doubtful(mark);
    // Topics left out for their depth are on the server too.
    const QSet<QString>& listed = outline.ids();
    if (!doubtful.empty()) {
        for (const sent_command& command : doubtful)
            if (treeitem* node = find(command.id);
                node && command.what == sent_command::create && !listed.contains(command.id))
                node->set_created(false);
    }
    // The server applies the own commands not answered yet after every notice heard so far;
    // those whose answers the road lost went out before it dropped, so before anything heard
    // since it came back.
    // Heard in order: the notices since the request are the tail.
    const auto since =
        std::partition_point(m_heard.begin(), m_heard.end(),
                             [&](const sent_command& notice) { return notice.seq < mark.seq; });
    std::vector<sent_command> replayed(since, m_heard.end());
    const auto returned = std::find_if(replayed.begin(), replayed.end(), [&](const auto& notice) {
        return notice.seq >= m_restored_seq;
    });
    const auto lost_answer = [&](const sent_command& own) {
        return own.seq < m_restored_seq && !own.unsent;
    };
    std::vector<sent_command> own;
    std::copy_if(m_sent.begin(), m_sent.end(), std::back_inserter(own), lost_answer);
    replayed.insert(returned, own.begin(), own.end());
    std::remove_copy_if(m_sent.begin(), m_sent.end(), std::back_inserter(replayed), lost_answer);
    forget_heard();
    const size_t unsure = drop_what_the_list_shows(replayed, outline);
    // The own commands the list shows applied are in the copy made from it.
    QSet<int> travelling;
    for (const sent_command& command : replayed) travelling.insert(command.seq);
    for (sent_command& command : m_sent) command.in_copy = !travelling.contains(command.seq);
    m_server.reset(new treemodel);
    ++m_copy_generation;
    m_unsure_list = {m_next_seq, outline.parents()};
    m_server->reset_to(outline);
    for (const sent_command& command : replayed)
        if (command.heard) follow(command, true);
    // An own move not answered yet whose topic the list shows under that parent already may be
    // in the list, or still to come and make the topic adopt its siblings: the copy cannot tell.
    // Only a list asked for once the server answered it shows which.
    bool moves_unsure = false;
    for (const sent_command& command : replayed)
        if (m_server && command.own && !command.heard && m_server->already_applied(command)) {
            m_revealing.insert(command.seq);
            moves_unsure = true;
        }
    if (moves_unsure) drop_copy();
    if (m_root->child_count() == 0 && replayed.empty())
        reset_to(outline);
    else
        reshape_to(outline, replayed);
    replay(replayed, true);
    emit clipped_topics_changed();
    create_doubtful_again(doubtful, listed);
    // Moves and renames heard since the request that the list may or may not hold were applied
    // again on it; a list asked for now holds them all. So does one asked for when the copy
    // could not follow what was heard since: a removal that brought up topics the list left
    // out for their depth.
    if (unsure > 0 || (!m_server && !moves_unsure)) {
        drop_copy();
        request_reload();
    }
}

size_t treemodel::drop_what_the_list_shows(std::vector<sent_command>& replayed,
                                           const minutes_outline& outline) const {
    // The list holds a prefix of these, in the server's order: everything up to the last
    // creation it shows, or the last removal it no longer shows. Only what follows is applied
    // again: a move applied twice would make the node adopt its siblings twice. Topics left out
    // for their depth are on the server too.
    const QSet<QString>& listed = outline.ids();
    // Per topic, where its first creation or removal among these is.
    QHash<QString, size_t> first_made_or_removed;
    for (size_t at = 0; at < replayed.size(); ++at)
        if (replayed[at].what == sent_command::remove || replayed[at].what == sent_command::create)
            first_made_or_removed.insert(replayed[at].id,
                                         first_made_or_removed.value(replayed[at].id, at));
    size_t held = replayed.size();
    for (; held > 0; --held) {
        const sent_command& command = replayed[held - 1];
        // A second removal of a topic removed nothing: it tells nothing of where the list was made.
        // Nor does a removal of a topic created since the list was asked for.
        const bool removed_before = first_made_or_removed.value(command.id, held - 1) < held - 1;
        if ((command.what == sent_command::create && listed.contains(command.id)) ||
            (command.what == sent_command::remove && !listed.contains(command.id) &&
             !removed_before && command.first_removal))
            break;
    }
    // An own creation still unanswered that the list lacks was refused, or will be: its topic
    // stays here until then.
    std::vector<sent_command> kept;
    for (size_t at = 0; at < held; ++at) {
        const sent_command& command = replayed[at];
        if (!command.heard && command.what == sent_command::create &&
            !listed.contains(command.id) && find(command.id))
            kept.push_back(command);
    }
    // Heard moves the list may hold or not.
    size_t unsure = 0;
    for (size_t at = held; at < replayed.size(); ++at)
        unsure += replayed[at].heard && replayed[at].what == sent_command::move;
    replayed.erase(replayed.begin(), replayed.begin() + static_cast<long>(held));
    replayed.insert(replayed.begin(), kept.begin(), kept.end());
    return unsure;
}

void treemodel::on_list_request_ended() {
    if (!m_list_marks.empty()) m_list_marks.pop_front();
    forget_heard();
}

void treemodel::forget_heard() {
    const int oldest = m_list_marks.empty() ? m_next_seq : m_list_marks.front().seq;
    while (!m_heard.empty() && m_heard.front().seq < oldest) m_heard.pop_front();
}

QModelIndex treemodel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0) return {};
    if (column < 0 || column >= kColumns) return {};
    treeitem* child = item(parent)->child(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex treemodel::parent(const QModelIndex& index) const {
    if (!index.isValid()) return {};
    return index_of(item(index)->parent());
}

int treemodel::rowCount(const QModelIndex& parent) const {
    // Only column 0 has children: a cell of column 1 is no parent.
    if (parent.isValid() && parent.column() != 0) return 0;
    return item(parent)->child_count();
}

int treemodel::columnCount(const QModelIndex&) const {
    return kColumns;
}

QVariant treemodel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return item(index)->data(index.column());
}

Qt::ItemFlags treemodel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.column() != 0) return Qt::NoItemFlags;
    return QAbstractItemModel::flags(index) | Qt::ItemIsEditable;
}

QVariant treemodel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section != 0 || orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return m_root->name();
}

bool treemodel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || index.column() != 0) return false;
    treeitem* node = item(index);
    if (being_removed(node)) return false;
    node->set_name(value.toString());
    emit dataChanged(index, index);
    commit(node);
    return true;
}

bool treemodel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                              int role) {
    if (section != 0 || orientation != Qt::Horizontal || role != Qt::EditRole) return false;
    m_root->set_name(value.toString());
    emit headerDataChanged(Qt::Horizontal, 0, 0);
    commit(m_root.get());
    return true;
}

void treemodel::send(sent_command command) {
    command.seq = m_next_seq++;
    command.own = true;
    m_sent.push_back(command);
    if (command.what == sent_command::remove) m_removed.insert(command.id);
    bool sent = false;
    switch (command.what) {
        case sent_command::create: {
            treeitem* node = find(command.id);
            treeitem* before = node ? known_before(node) : nullptr;
            sent = m_service->send_node_create_command(command.name, command.id, command.parent,
                                                       before ? before->id() : QString(),
                                                       command.order);
            break;
        }
        case sent_command::rename:
            sent = m_service->send_node_update_command(command.id, command.name);
            break;
        case sent_command::remove:
            sent = m_service->send_node_delete_command(command.id);
            break;
        case sent_command::move: {
            treeitem* before = known_before(find(command.id));
            sent = m_service->send_node_move_command(command.id, command.parent, command.order,
                                                     before ? before->id() : QString());
            break;
        }
    }
    // A command that never left is refused at once, once the edit that sent it is done: undone
    // here and told, never kept waiting for an answer that cannot come.
    if (sent) return;
    m_sent.back().unsent = true;
    m_last_unsent_seq = command.seq;
    QMetaObject::invokeMethod(
        this, [this, seq = command.seq] { on_command_unsent(seq); }, Qt::QueuedConnection);
}

void treemodel::commit(treeitem* node) {
    if (!node->changed()) return;
    if (node->created()) {
        send({0, sent_command::rename, node->id(), node->name(), {}, 0});
    } else if (node == m_root.get()) {
        // Minutes never listed are created by their naming.
        node->set_created(true);
        send({0, sent_command::create, node->id(), node->name(), {}, 0});
    } else {
        create_with_ancestors(node);
    }
    node->set_changed(false);
}

void treemodel::create_with_ancestors(treeitem* node) {
    // The server places a topic only under one it knows: new topics above go first, as they are.
    std::vector<treeitem*> unknown;
    for (treeitem* at = node; at && at != m_root.get() && !at->created(); at = at->parent())
        unknown.push_back(at);
    for (auto at = unknown.rbegin(); at != unknown.rend(); ++at) {
        treeitem* topic = *at;
        topic->set_created(true);
        topic->set_changed(false);
        QStringList above;
        for (treeitem* at = topic->parent()->parent(); at && at != m_root.get(); at = at->parent())
            above.append(at->id());
        send({0, sent_command::create, topic->id(), topic->name(), topic->parent()->id(),
              order_of(topic), above});
    }
}

bool treemodel::insertRows(int position, int rows, const QModelIndex& parent) {
    if (parent.isValid() && parent.column() != 0) return false;
    treeitem* node = item(parent);
    if (position < 0 || position > node->child_count() || rows < 1) return false;
    if (depth(node) + 1 > kMaxDepth) return false;
    beginInsertRows(parent, position, position + rows - 1);
    for (int i = 0; i < rows; ++i) {
        node->attach_child(position + i, std::make_unique<treeitem>());
        index_subtree(node->child(position + i));
    }
    endInsertRows();
    return true;
}

bool treemodel::being_removed(const treeitem* node) const {
    for (; node && m_removing.parent; node = node->parent()) {
        if (node->parent() != m_removing.parent) continue;
        const int row = node->row();
        return row >= m_removing.first && row < m_removing.first + m_removing.count;
    }
    return false;
}

bool treemodel::removeRows(int position, int count, const QModelIndex& parent) {
    return remove_rows(position, count, parent, true);
}

bool treemodel::remove_alone(int row, const QModelIndex& parent) {
    return remove_rows(row, 1, parent, false);
}

bool treemodel::remove_rows(int position, int count, const QModelIndex& parent, bool with_clipped) {
    if (parent.isValid() && parent.column() != 0) return false;
    treeitem* node = item(parent);
    if (position < 0 || position + count > node->child_count()) return false;
    if (count <= 0) return true;
    const int first_sent = m_next_seq;
    // Sub-topics left out for their depth are not known here: the server promotes them, and
    // only a list shows where.
    bool clipped_below = false;
    // Every topic removed here that the server knows leaves it too, those left out for their
    // depth included unless the topic goes alone; the server would promote the sub-topics of a
    // topic deleted alone. Each row is one edit of the user's, told as one if refused.
    for (int row = position; row < position + count; ++row) {
        const int edit = m_next_seq;
        bool clipped = false;
        height(node->child(row), &clipped);
        clipped_below = clipped_below || clipped;
        QSet<QString> removed;
        std::vector<treeitem*> left{node->child(row)};
        while (!left.empty()) {
            treeitem* at = left.back();
            left.pop_back();
            removed.insert(at->id());
            if (at->created()) send({0, sent_command::remove, at->id(), at->name(), {}, 0});
            for (int child = at->child_count() - 1; child >= 0; --child)
                left.push_back(at->child(child));
        }
        if (clipped && with_clipped) {
            for (const QString& id : clipped_under(removed)) {
                send({0, sent_command::remove, id, {}, {}, 0});
                unclip(id);
            }
            emit clipped_topics_changed();
        }
        for (auto at = m_sent.rbegin(); at != m_sent.rend() && at->seq >= edit; ++at) {
            at->edit = edit;
            at->acted = node->child(row)->name();
        }
    }
    // An editor open in a topic removed here hands its text over as it closes: it went with
    // the topic.
    m_removing = {node, position, count};
    remove_children(node, position, count);
    m_removing = {};
    // Sub-topics promoted in the place of a removed one come up without those left out below
    // them, whichever of the removals the server applies.
    if (m_next_seq > first_sent && !m_clipped.isEmpty() &&
        (clipped_below || clipped_within_reach()))
        for (auto at = m_sent.rbegin(); at != m_sent.rend() && at->seq >= first_sent; ++at)
            m_revealing.insert(at->seq);
    return true;
}

bool treemodel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                         const QModelIndex& destinationParent, int destinationChild) {
    return move_nodes(sourceParent, sourceRow, count, destinationParent, destinationChild, true);
}

bool treemodel::move_nodes(const QModelIndex& sourceParent, int sourceRow, int count,
                           const QModelIndex& destinationParent, int destinationRow, bool send) {
    treeitem* source = item(sourceParent);
    treeitem* destination = item(destinationParent);
    if (sourceRow < 0 || count < 1 || sourceRow + count > source->child_count()) return false;
    const bool sameParent = source == destination;
    // The destination row counts the destination's children once the moved ones are out.
    const int remaining = destination->child_count() - (sameParent ? count : 0);
    if (destinationRow < 0 || destinationRow > remaining) return false;
    if (sameParent && destinationRow == sourceRow) return true;
    std::vector<treeitem*> moving;
    int tallest = 0;
    for (int row = sourceRow; row < sourceRow + count; ++row) {
        treeitem* node = source->child(row);
        if (lies_within(destination, node)) return false;
        moving.push_back(node);
        tallest = std::max(tallest, height(node));
    }
    if (depth(destination) + tallest > kMaxDepth) return false;
    const bool anyKnown = std::any_of(moving.begin(), moving.end(),
                                      [](const treeitem* node) { return node->created(); });
    const bool toNew = !destination->created() && destination != m_root.get();
    // Known topics a new one takes in move by commands of their own, after its creation: the
    // server cannot move them along with a topic it does not know.
    if (!send && !(anyKnown && toNew)) {
        const int qtRow =
            sameParent && destinationRow > sourceRow ? destinationRow + count : destinationRow;
        if (!beginMoveRows(sourceParent, sourceRow, sourceRow + count - 1, destinationParent,
                           qtRow))
            return false;
        std::vector<std::unique_ptr<treeitem>> taken;
        for (int i = 0; i < count; ++i) taken.push_back(source->take_child(sourceRow));
        for (auto& node : taken) destination->attach_child(destinationRow++, std::move(node));
        endMoveRows();
        return true;
    }
    // The topic the moved ones follow, if any.
    treeitem* anchor = nullptr;
    for (int row = 0, kept = 0; row < destination->child_count() && kept < destinationRow; ++row) {
        treeitem* child = destination->child(row);
        if (std::find(moving.begin(), moving.end(), child) != moving.end()) continue;
        anchor = child;
        ++kept;
    }
    if (anyKnown && toNew) create_with_ancestors(destination);
    bool moved = false;
    for (treeitem* node : moving) {
        // Each lands right behind the one before; a known one is moved as the server will move
        // it, and only a known one sends a command.
        if (node->created() && prepare_move(node, destination) != outcome::applied) continue;
        int row = 0;
        if (anchor && anchor->parent() == destination)
            row = row_after(anchor, node);
        else if (anchor)  // adopted by the node itself: the end
            row = destination->child_count() - (node->parent() == destination ? 1 : 0);
        relocate(node, destination, row);
        if (node->created())
            this->send({0, sent_command::move, node->id(), node->name(), destination->id(),
                        order_of(node)});
        anchor = node;
        moved = true;
    }
    return moved;
}

}  // namespace mardusk::velorin::model
