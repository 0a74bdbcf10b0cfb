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
    if (row < 0 || row >= child_count()) return nullptr;
    return m_children[static_cast<size_t>(row)].get();
}

int treeitem::child_count() const {
    return static_cast<int>(m_children.size());
}

int treeitem::row() const {
    if (!m_parent) return 0;
    const long long row = m_slot - m_parent->m_base;
    const bool listed = row >= 0 && row < m_parent->child_count() &&
                        m_parent->m_children[static_cast<size_t>(row)].get() == this;
    return listed ? static_cast<int>(row) : -1;
}

void treeitem::renumber(int position, int count) {
    // The children already shifted by the deque: those before `position` (with the base) when
    // they were fewer than those after it.
    const int size = child_count();
    const int after = count > 0 ? position + count : position;
    if (position < size - after) {
        m_base -= count;
        for (int row = 0; row < position; ++row)
            m_children[static_cast<size_t>(row)]->m_slot -= count;
    } else {
        for (int row = after; row < size; ++row)
            m_children[static_cast<size_t>(row)]->m_slot += count;
    }
    for (int row = position; row < after; ++row)
        m_children[static_cast<size_t>(row)]->m_slot = m_base + row;
}

void treeitem::set_created(bool created) {
    if (created == m_created) return;
    // A parent that does not list the node does not count it.
    treeitem* parent = row() >= 0 ? m_parent : nullptr;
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
    adopt(node.get());
    m_children.insert(m_children.begin() + position, std::move(node));
    renumber(position, 1);
    return true;
}

std::unique_ptr<treeitem> treeitem::take_child(int row) {
    if (row < 0 || row >= child_count()) return nullptr;
    auto node = std::move(m_children[static_cast<size_t>(row)]);
    m_children.erase(m_children.begin() + row);
    renumber(row, -1);
    release(node.get());
    return node;
}

bool treeitem::remove_children(int position, int count) {
    if (position < 0 || count < 0 || position + count > child_count()) return false;
    for (int row = position; row < position + count; ++row)
        release(m_children[static_cast<size_t>(row)].get());
    m_children.erase(m_children.begin() + position, m_children.begin() + position + count);
    renumber(position, -count);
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
