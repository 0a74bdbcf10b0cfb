/*
 * Links a topic to its children: m_children owns them in order, while m_new_children points at
 * those whose created flag is off. adopt and release maintain the parent pointer and that second
 * list, so attaching, taking and a change of the flag go through them.
 */
#include "model/treeitem.h"

#include <QUuid>

#include <algorithm>

namespace mardusk::velorin::model {

treeitem::treeitem() : m_id(new_id()) {}

treeitem::treeitem(const QString& id, const QString& name, treeitem* parent)
    : m_id(id), m_name(name), m_parent(parent) {}

QString treeitem::new_id() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

treeitem* treeitem::child(int row) const {
    return m_children.at(row);
}

int treeitem::child_count() const {
    return m_children.size();
}

int treeitem::row() const {
    // A node constructed with a parent but not attached yet gives -1.
    return m_parent ? m_parent->m_children.row_of(this) : 0;
}

void treeitem::set_created(bool created) {
    if (created == m_created) return;
    // A parent that does not list the node does not count it.
    treeitem* parent = row() >= 0 ? m_parent : nullptr;
    // Release drops any entry among the new children, then adopt reads the changed flag to decide
    // whether to list the node, so it is not listed twice.
    if (parent) parent->release(this);
    m_created = created;
    if (parent) parent->adopt(this);
}

void treeitem::adopt(treeitem* node) {
    node->m_parent = this;
    if (!node->m_created) m_new_children.push_back(node);
}

void treeitem::release(treeitem* node) {
    const auto found = std::find(m_new_children.begin(), m_new_children.end(), node);
    if (found != m_new_children.end()) m_new_children.erase(found);
    node->m_parent = nullptr;
}

bool treeitem::attach_child(int position, std::unique_ptr<treeitem> node) {
    if (!node || position < 0 || position > child_count()) return false;
    // Comes first because the move below leaves node empty.
    adopt(node.get());
    m_children.insert(position, std::move(node));
    return true;
}

std::unique_ptr<treeitem> treeitem::take_child(int row) {
    std::unique_ptr<treeitem> node = m_children.take(row);
    if (node) release(node.get());
    return node;
}

bool treeitem::remove_children(int position, int count) {
    if (position < 0 || count < 0 || position + count > child_count()) return false;
    // Later children move up after each removal: for position 2 and count 3, row 2 is taken three
    // times.
    for (int removed = 0; removed < count; ++removed) take_child(position);
    return true;
}

void treeitem::set_name(const QString& name) {
    if (name == m_name) return;
    m_name = name;
    m_changed = true;
}

QVariant treeitem::data(int column) const {
    return column == 0 ? QVariant(m_name) : QVariant();
}

}  // namespace mardusk::velorin::model
