#pragma once

#include <QElapsedTimer>
#include <QModelIndex>
#include <QPoint>
#include <QTreeView>

class QMenu;
class QTimer;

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
    // Opens every topic that has sub-topics. Qt's expandAll() would open the leaves too, and the
    // view keeps a persistent index per open row that the model walks at every insert, removal
    // and move: a cost per notice that grew with the outline. Branches made later open as they
    // get their first sub-topic.
    void expand_branches();
    void setModel(QAbstractItemModel* model) override;
    void doItemsLayout() override;
    // While the outline rests or is hidden, the scroll bars keep their measure: measuring them
    // would lay the outline out at once (after a removal Qt has forgotten every row). The layout
    // that ends the rest measures them; a hidden outline is laid out when it shows, and gets the
    // size it was given meanwhile then.
    void updateGeometries() override;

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
    // A renamed topic: Qt would look its row up among every row shown, one by one, to repaint it
    // and measure its height again. Rows are one line each: the rows in sight are repainted, and
    // an editor open on the topic takes its text.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QVector<int>& roles = {}) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // Qt lays out the whole outline again, on a timer, after rows arrive in an open branch:
    // while others' notices keep coming, that timer's layout waits this many times as long as
    // the last layout took, so that laying out costs a share of the time whatever the length.
    static constexpr qint64 kLayoutRest = 4;

    // How long the outline still rests after its last layout: the timer's layout waits, and
    // nothing is painted.
    qint64 rest_ns() const;
    // Topics arrived, left or moved: a repaint would lay out the outline at once, so it keeps
    // its last picture while it rests.
    void rest();

    void forget_lost_editor(const QModelIndex& current);
    // The topic under the last press, in column 0.
    QModelIndex pressed_topic() const;

    QPoint m_pressed;
    QMenu* m_menu;
    // Inside a timer's event: a layout asked for there may wait.
    bool m_timed = false;
    QElapsedTimer m_since_layout;
    qint64 m_layout_ns = 0;
    // Ends a rest: the outline paints, and lays out what arrived meanwhile.
    QTimer* m_rested;
};

}  // namespace mardusk::velorin::view
