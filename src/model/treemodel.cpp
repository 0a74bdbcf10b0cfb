#include "model/treemodel.h"

#include "service/meeting_minutes_service.h"

#include <QJsonArray>

#include <functional>
#include <vector>

namespace mardusk::velorin::model {

namespace {

constexpr int kColumns = 2;

void read_subs(treeitem* node, const QJsonArray& subs) {
    for (const QJsonValue& element : subs) {
        const QJsonObject sub = element.toObject();
        auto child = std::make_unique<treeitem>(sub.value("nodeId").toString(),
                                                sub.value("name").toString(), node);
        child->set_created(true);
        treeitem* added = child.get();
        node->attach_child(node->child_count(), std::move(child));
        read_subs(added, sub.value("subs").toArray());
    }
}

bool lies_within(const treeitem* node, const treeitem* ancestor) {
    for (; node; node = node->parent())
        if (node == ancestor) return true;
    return false;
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
    connect(source, &meeting_minutes_service::node_create_command_failed, this,
            &treemodel::on_node_create_command_failed, Qt::QueuedConnection);
    connect(source, &meeting_minutes_service::node_update_command_failed, this,
            &treemodel::on_node_update_command_failed, Qt::QueuedConnection);
    connect(source, &meeting_minutes_service::node_delete_command_failed, this,
            &treemodel::on_node_delete_command_failed, Qt::QueuedConnection);
    connect(source, &meeting_minutes_service::node_move_command_failed, this,
            &treemodel::on_node_move_command_failed, Qt::QueuedConnection);
}

treemodel::~treemodel() = default;

treeitem* treemodel::item(const QModelIndex& index) const {
    return index.isValid() ? static_cast<treeitem*>(index.internalPointer()) : m_root.get();
}

QModelIndex treemodel::index_of(treeitem* node) const {
    if (!node || node == m_root.get()) return {};
    return createIndex(node->row(), 0, node);
}

treeitem* treemodel::find(const QString& id) const {
    std::function<treeitem*(treeitem*)> search = [&](treeitem* node) -> treeitem* {
        for (int row = 0; row < node->child_count(); ++row) {
            treeitem* child = node->child(row);
            if (child->id() == id) return child;
            if (treeitem* found = search(child)) return found;
        }
        return nullptr;
    };
    return search(m_root.get());
}

void treemodel::load(const QJsonObject& root) {
    beginResetModel();
    m_root = std::make_unique<treeitem>(root.value("nodeId").toString(),
                                        root.value("name").toString(), nullptr);
    m_root->set_created(true);
    read_subs(m_root.get(), root.value("subs").toArray());
    endResetModel();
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

void treemodel::commit(treeitem* node) {
    if (!node->changed()) return;
    if (node->created()) {
        m_service->send_node_update_command(node->id(), node->name());
    } else {
        node->set_created(true);
        treeitem* parent = node->parent();
        const int row = parent ? node->row() : 0;
        treeitem* before = parent ? parent->child(row - 1) : nullptr;
        m_service->send_node_create_command(node->name(), node->id(),
                                            parent ? parent->id() : QString(),
                                            before ? before->id() : QString(), row);
    }
    node->set_changed(false);
}

bool treemodel::insertRows(int position, int rows, const QModelIndex& parent) {
    if (parent.isValid() && parent.column() != 0) return false;
    treeitem* node = item(parent);
    if (position < 0 || position > node->child_count() || rows < 1) return false;
    beginInsertRows(parent, position, position + rows - 1);
    for (int i = 0; i < rows; ++i) node->attach_child(position + i, std::make_unique<treeitem>());
    endInsertRows();
    return true;
}

bool treemodel::removeRows(int position, int count, const QModelIndex& parent) {
    if (parent.isValid() && parent.column() != 0) return false;
    treeitem* node = item(parent);
    if (position < 0 || position + count > node->child_count()) return false;
    if (count <= 0) return true;
    // Only the topics themselves: the server removes their sub-topics with them.
    for (int row = position; row < position + count; ++row)
        if (node->child(row)->created())
            m_service->send_node_delete_command(node->child(row)->id());
    beginRemoveRows(parent, position, position + count - 1);
    node->remove_children(position, count);
    endRemoveRows();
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
    for (int row = sourceRow; row < sourceRow + count; ++row)
        if (lies_within(destination, source->child(row))) return false;
    // Qt counts the destination before anything is taken out.
    const int qtDestination =
        sameParent && destinationRow > sourceRow ? destinationRow + count : destinationRow;
    if (!beginMoveRows(sourceParent, sourceRow, sourceRow + count - 1, destinationParent,
                       qtDestination))
        return false;
    std::vector<std::unique_ptr<treeitem>> moving;
    for (int i = 0; i < count; ++i) moving.push_back(source->take_child(sourceRow));
    treeitem* before = destination->child(destinationRow - 1);
    QString beforeId = before ? before->id() : QString();
    std::vector<std::pair<treeitem*, int>> moved;
    for (auto& node : moving) {
        moved.emplace_back(node.get(), destinationRow);
        destination->attach_child(destinationRow++, std::move(node));
    }
    endMoveRows();
    if (!send) return true;
    for (const auto& [node, row] : moved) {
        // A topic the server does not know yet is created where it now is, at its naming.
        if (!node->created()) continue;
        m_service->send_node_move_command(node->id(), destination->id(), row, beforeId);
        beforeId = node->id();
    }
    return true;
}

void treemodel::on_node_created_remotely(const QString& id, const QString& content,
                                         const QString& parentid, int row) {
    if (parentid.isEmpty() || id.isEmpty() || find(id) || id == m_root->id()) return;
    treeitem* parent = parentid == m_root->id() ? m_root.get() : find(parentid);
    if (!parent) return;
    if (row < 0 || row > parent->child_count()) row = parent->child_count();
    auto node = std::make_unique<treeitem>(id, content, parent);
    node->set_created(true);
    beginInsertRows(index_of(parent), row, row);
    parent->attach_child(row, std::move(node));
    endInsertRows();
}

void treemodel::on_node_updated_remotely(const QString& id, const QString& content) {
    if (id.isEmpty()) return;
    // The subject field keeps its text until the next load.
    if (id == m_root->id()) return m_root->set_name(content);
    treeitem* node = find(id);
    if (!node) return;
    node->set_name(content);
    const QModelIndex index = index_of(node);
    emit dataChanged(index, index);
}

void treemodel::on_node_deleted_remotely(const QString& id) {
    if (id.isEmpty()) return;
    treeitem* node = find(id);
    if (!node) return;
    const QModelIndex index = index_of(node);
    const QModelIndex parent = index.parent();
    if (node->child_count() > 0)
        move_nodes(index, 0, node->child_count(), parent, index.row() + 1, false);
    beginRemoveRows(parent, index.row(), index.row());
    node->parent()->remove_children(index.row(), 1);
    endRemoveRows();
}

void treemodel::on_node_moved_remotely(const QString& id, const QString& dstparentid, int dstrow) {
    if (id.isEmpty()) return;
    treeitem* node = find(id);
    if (!node) return;
    treeitem* destination = find(dstparentid);
    if (!destination) destination = m_root.get();
    treeitem* parent = node->parent();
    const int row = node->row();
    if (destination == parent && row == dstrow) return;
    treeitem* previous = parent->child(row - 1);
    const bool adopts = !previous || previous->id() != dstparentid;
    // A node never goes below itself, nor below a sibling it is about to adopt.
    if (lies_within(destination, node)) return;
    if (adopts)
        for (int following = row + 1; following < parent->child_count(); ++following)
            if (lies_within(destination, parent->child(following))) return;
    const QModelIndex index = index_of(node);
    const int following = parent->child_count() - row - 1;
    if (adopts && following > 0)
        move_nodes(index.parent(), row + 1, following, index, node->child_count(), false);
    const int remaining = destination->child_count() - (destination == parent ? 1 : 0);
    if (dstrow < 0 || dstrow > remaining) dstrow = remaining;
    move_nodes(index_of(parent), node->row(), 1, index_of(destination), dstrow, false);
}

void treemodel::on_node_create_command_failed(const QString&) {
    emit sync_error();
}

void treemodel::on_node_update_command_failed(const QString&) {
    emit sync_error();
}

void treemodel::on_node_delete_command_failed(const QString&) {
    emit sync_error();
}

void treemodel::on_node_move_command_failed(const QString&) {
    emit sync_error();
}

}  // namespace mardusk::velorin::model
