#pragma once

#include "model/child_rows.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace mardusk::velorin::model {

// One topic of the minutes outline (the root is the minutes themselves, named by the subject).
// A node owns its children; removing a node destroys its subtree. A node's row and its parent's
// new topics are found without a scan of the siblings.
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
    friend class child_rows;

    void adopt(treeitem* node);
    void release(treeitem* node);

    QString m_id;
    QString m_name;
    child_rows m_children;
    treeitem* m_parent = nullptr;
    std::vector<treeitem*> m_new_children;
    // The block of the parent's rows that holds this node.
    child_rows::block* m_block = nullptr;
    bool m_created = false;
    bool m_changed = false;
    bool m_clipped = false;
};

}  // namespace mardusk::velorin::model
