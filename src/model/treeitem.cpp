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
    const auto& siblings = m_parent->m_children;
    const auto found = std::find_if(siblings.begin(), siblings.end(),
                                    [this](const auto& sibling) { return sibling.get() == this; });
    return found == siblings.end() ? -1 : static_cast<int>(found - siblings.begin());
}

bool treeitem::attach_child(int position, std::unique_ptr<treeitem> node) {
    if (!node || position < 0 || position > child_count()) return false;
    node->m_parent = this;
    m_children.insert(m_children.begin() + position, std::move(node));
    return true;
}

std::unique_ptr<treeitem> treeitem::take_child(int row) {
    if (row < 0 || row >= child_count()) return nullptr;
    auto node = std::move(m_children[static_cast<size_t>(row)]);
    m_children.erase(m_children.begin() + row);
    node->m_parent = nullptr;
    return node;
}

bool treeitem::remove_children(int position, int count) {
    if (position < 0 || count < 0 || position + count > child_count()) return false;
    m_children.erase(m_children.begin() + position, m_children.begin() + position + count);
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
