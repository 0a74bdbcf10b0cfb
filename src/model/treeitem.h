#pragma once

#include <QString>
#include <QVariant>

#include <deque>
#include <memory>
#include <vector>

namespace mardusk::velorin::model {

// One topic of the minutes outline (the root is the minutes themselves, named by the subject).
// A node owns its children; removing a node destroys its subtree. Outlines of a hundred thousand
// topics under one parent come as notices one by one: a node's row and its parent's new topics
// are found without a scan of the siblings, and a topic put first or last costs the same
// whatever the number of its siblings.
class treeitem {
public:
    treeitem();
    treeitem(const QString& id, const QString& name, treeitem* parent);

    treeitem(const treeitem&) = delete;
    treeitem& operator=(const treeitem&) = delete;

    // "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx": a new id for a locally made node.
    static QString new_id();

    const QString& id() const { return m_id; }
    // Only the root takes another id: the minutes the server lists.
    void set_id(const QString& id) { m_id = id; }
    const QString& name() const { return m_name; }
    treeitem* parent() const { return m_parent; }

    // The server knows the node.
    bool created() const { return m_created; }
    void set_created(bool created);
    // The name changed since the last commit.
    bool changed() const { return m_changed; }
    void set_changed(bool changed) { m_changed = changed; }
    // Sub-topics of the server's below this one are left out for their depth.
    bool clipped() const { return m_clipped; }
    void set_clipped(bool clipped) { m_clipped = clipped; }

    treeitem* child(int row) const;
    int child_count() const;
    // The children the server does not know, in no particular order: few, the ones being typed.
    const std::vector<treeitem*>& new_children() const { return m_new_children; }
    // 0 without a parent, -1 when the parent does not list the node.
    int row() const;
    // Positions 0 to child_count(); any other: false and no change.
    bool attach_child(int position, std::unique_ptr<treeitem> node);
    std::unique_ptr<treeitem> take_child(int row);
    bool remove_children(int position, int count);
    // Marks the node changed unless the text is the name already.
    void set_name(const QString& name);
    QVariant data(int column) const;

private:
    void adopt(treeitem* node);
    void release(treeitem* node);
    // Keeps every child's slot minus m_base its row, after `count` rows were inserted (count > 0)
    // or removed (count < 0) at `position`: only the rows on the shorter side change, the side
    // the deque shifts.
    void renumber(int position, int count);

    QString m_id;
    QString m_name;
    // A deque: a topic put first moves no sibling.
    std::deque<std::unique_ptr<treeitem>> m_children;
    treeitem* m_parent = nullptr;
    std::vector<treeitem*> m_new_children;
    // The row in the parent is m_slot minus the parent's m_base: a child put first lowers the
    // base instead of renumbering its siblings.
    long long m_slot = 0;
    long long m_base = 0;
    bool m_created = false;
    bool m_changed = false;
    bool m_clipped = false;
};

}  // namespace mardusk::velorin::model
