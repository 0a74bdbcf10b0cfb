#pragma once

#include <QModelIndex>
#include <QPoint>
#include <QTreeView>

class QMenu;

namespace mardusk::velorin::view {

// The minutes outline: a press opens a topic's editor (or makes the first topic of an empty
// outline), column 1 and the right button open the topic's menu, and the slots make the
// structure edits the editor's keys ask for.
class meeting_minutes_treeview : public QTreeView {
    Q_OBJECT
public:
    explicit meeting_minutes_treeview(QWidget* parent);

    QMenu* context_menu() const { return m_menu; }
    // The topic becomes current, alone selected, with its editor open.
    void select_and_edit(const QModelIndex& index);
    void setModel(QAbstractItemModel* model) override;

public slots:
    bool insert_row(int row = 0, const QModelIndex& parent = {});
    bool insert_child(int row = 0, const QModelIndex& parent = {});
    bool append_child(const QModelIndex& parent = {});
    bool append_row(const QModelIndex& parent = {});
    bool insert_sibling_before(const QModelIndex& index = {});
    bool insert_sibling_after(const QModelIndex& index = {});
    bool insert_column();
    bool remove_column();
    bool remove_current_row();
    bool remove_row(int row = 0, const QModelIndex& parent = {});
    // Removes the topic alone: its sub-topics take its place, as every other outline and the
    // server have it.
    bool remove_topic(const QModelIndex& index);
    // Indent: the child becomes the parent's last child, with a move command.
    bool sibling_to_child(const QModelIndex& child, const QModelIndex& parent);
    // The siblings after the index become its last children, without commands.
    bool siblings_to_child(const QModelIndex& index);
    // Outdent: the child follows its parent, with a move command.
    bool child_to_sibling(const QModelIndex& child, const QModelIndex& parent);
    // The index's children follow it in its parent, without commands.
    bool children_to_sibling(const QModelIndex& index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void forget_lost_editor(const QModelIndex& current);
    // The topic under the last press, in column 0.
    QModelIndex pressed_topic() const;

    QPoint m_pressed;
    QMenu* m_menu;
};

}  // namespace mardusk::velorin::view
