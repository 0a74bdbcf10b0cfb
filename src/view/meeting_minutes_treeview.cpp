/*
 * Turns presses, menu choices and slot calls into structure edits on the model, and spaces out the
 * layouts that follow. Row inserts meet in insert_row, which hands the new topic to
 * select_and_edit; moves and removals go to the model, with persistent indexes where rows shift
 * under the code. The model's signals come back through rowsInserted and the lambdas of setModel,
 * which call rest. That method and doItemsLayout share m_layout_ns, m_since_layout and m_rested:
 * the one freezes painting soon after a layout, the other ends the freeze.
 */
#include "view/meeting_minutes_treeview.h"

#include "model/treemodel.h"

#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QTimerEvent>

#include <vector>

namespace mardusk::velorin::view {

meeting_minutes_treeview::meeting_minutes_treeview(QWidget* parent)
    : QTreeView(parent), m_menu(new QMenu(this)), m_rested(new QTimer(this)) {
    m_rested->setSingleShot(true);
    connect(m_rested, &QTimer::timeout, this, [this] { setUpdatesEnabled(true); });
    m_menu->addAction(tr("插入同级主题"), this, [this] {
        const QModelIndex topic = pressed_topic();
        // An invalid index would make insert_sibling_after fall back on the current topic, so a
        // press that hit no topic has to stop here.
        if (topic.isValid()) insert_sibling_after(topic);
    });
    m_menu->addAction(tr("插入子主题"), this, [this] {
        const QModelIndex topic = pressed_topic();
        // To insert_child an invalid parent is the top level: without the check, a press on blank
        // space would add a top-level topic.
        if (topic.isValid()) insert_child(0, topic);
    });
    // The topic goes with its sub-topics, each deleted on the server: a deletion alone would
    // have every participant promote them.
    m_menu->addAction(tr("删除当前主题"), this, [this] {
        const QModelIndex topic = pressed_topic();
        if (topic.isValid()) remove_row(topic.row(), topic.parent());
    });
}

// Goes from the pressed cell to column 0 of its row, so that a press in column 1 yields an index
// that can serve as a parent.
QModelIndex meeting_minutes_treeview::pressed_topic() const {
    const QModelIndex index = indexAt(m_pressed);
    return index.isValid() ? index.sibling(index.row(), 0) : QModelIndex();
}

void meeting_minutes_treeview::select_and_edit(const QModelIndex& index) {
    // Read before the selection changes, since afterwards the two indexes would compare equal in
    // either case.
    const bool already = currentIndex() == index;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    // A change of the current index opens the editor by itself; a topic moved with its editor
    // open keeps it.
    if (already && !indexWidget(index)) {
        forget_lost_editor(index);
        edit(index);
    }
}

void meeting_minutes_treeview::forget_lost_editor(const QModelIndex& current) {
    // The outline has one editor, on the current topic. Qt may release an editor whose topic
    // others' edits took away, or restore the editing state after an animation, without leaving
    // that state: no editor would open again.
    if (state() == EditingState && !indexWidget(current)) setState(NoState);
}

void meeting_minutes_treeview::currentChanged(const QModelIndex& current,
                                              const QModelIndex& previous) {
    // Has to precede Qt's handler: that one opens the editor on the new topic, and Qt opens none
    // while the state still says editing. A lost editor belonged to the previous topic, hence the
    // argument.
    forget_lost_editor(previous);
    QTreeView::currentChanged(current, previous);
}

// A refusal by the model leaves selection and editor as they were. On success the new topic sits
// at the row asked for: inserting at 2 pushes the old row 2 to 3, so index(2) is the new one.
bool meeting_minutes_treeview::insert_row(int row, const QModelIndex& parent) {
    if (!model()->insertRow(row, parent)) return false;
    select_and_edit(model()->index(row, 0, parent));
    return true;
}

bool meeting_minutes_treeview::insert_child(int row, const QModelIndex& parent) {
    return insert_row(row, parent);
}

bool meeting_minutes_treeview::append_child(const QModelIndex& parent) {
    return insert_row(model()->rowCount(parent), parent);
}

bool meeting_minutes_treeview::append_row(const QModelIndex& parent) {
    return append_child(parent);
}

// An invalid index stands for the current topic; with no current topic either, nothing is
// inserted. The new topic takes the row of the old one, which moves down by one.
bool meeting_minutes_treeview::insert_sibling_before(const QModelIndex& index) {
    const QModelIndex at = index.isValid() ? index : currentIndex();
    if (!at.isValid()) return false;
    return insert_row(at.row(), at.parent());
}

bool meeting_minutes_treeview::insert_sibling_after(const QModelIndex& index) {
    const QModelIndex at = index.isValid() ? index : currentIndex();
    if (!at.isValid()) return false;
    return insert_row(at.row() + 1, at.parent());
}

bool meeting_minutes_treeview::insert_column() {
    // Right of the current column: 0 gives 1. With no current index column() is -1, so the new
    // column goes first, at 0.
    const int column = currentIndex().column() + 1;
    if (!model()->insertColumn(column)) return false;
    model()->setHeaderData(column, Qt::Horizontal, "[No header]", Qt::EditRole);
    return true;
}

bool meeting_minutes_treeview::remove_column() {
    return model()->removeColumn(currentIndex().column());
}

bool meeting_minutes_treeview::remove_current_row() {
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return false;
    return model()->removeRow(current.row(), current.parent());
}

bool meeting_minutes_treeview::remove_row(int row, const QModelIndex& parent) {
    return model()->removeRow(row, parent);
}

bool meeting_minutes_treeview::remove_topic(const QModelIndex& index) {
    // Row and parent are taken before the sub-topics move out. They land below the topic, so its
    // row holds: a topic at row 1 with two sub-topics sees them go to rows 2 and 3, and its
    // removal leaves them at 1 and 2.
    const int row = index.row();
    const QPersistentModelIndex parent(index.parent());
    children_to_sibling(index);
    return static_cast<model::treemodel*>(model())->remove_alone(row, parent);
}

bool meeting_minutes_treeview::sibling_to_child(const QModelIndex& child,
                                                const QModelIndex& parent) {
    // The move renumbers rows, so both plain indexes may be stale after it; the persistent ones
    // follow their topics.
    const QPersistentModelIndex target(parent);
    const QPersistentModelIndex moving(child);
    if (!model()->moveRow(child.parent(), child.row(), parent, model()->rowCount(parent)))
        return false;
    // The new parent may have been a collapsed or childless topic; it is opened first so the moved
    // topic is in view when its editor is asked for.
    expand(target);
    select_and_edit(moving);
    return true;
}

bool meeting_minutes_treeview::siblings_to_child(const QModelIndex& index) {
    // With 5 siblings and the index at row 1, 5 - 1 - 1 = 3 follow, in rows 2 to 4. A last sibling
    // has none, which counts as success.
    const int following = model()->rowCount(index.parent()) - index.row() - 1;
    if (following <= 0) return true;
    auto* outline = static_cast<model::treemodel*>(model());
    const QPersistentModelIndex target(index);
    const bool moved = outline->move_nodes(index.parent(), index.row() + 1, following, index,
                                           model()->rowCount(index), false);
    expand(target);
    return moved;
}

bool meeting_minutes_treeview::child_to_sibling(const QModelIndex& child,
                                                const QModelIndex& parent) {
    const QPersistentModelIndex moving(child);
    // Under a top-level parent, parent.parent() is invalid, which is the model's root, so the
    // topic becomes top-level itself.
    if (!model()->moveRow(child.parent(), child.row(), parent.parent(), parent.row() + 1))
        return false;
    select_and_edit(moving);
    return true;
}

bool meeting_minutes_treeview::children_to_sibling(const QModelIndex& index) {
    const int children = model()->rowCount(index);
    if (children == 0) return true;
    auto* outline = static_cast<model::treemodel*>(model());
    return outline->move_nodes(index, 0, children, index.parent(), index.row() + 1, false);
}

void meeting_minutes_treeview::mousePressEvent(QMouseEvent* event) {
    if (model()->rowCount() == 0) {
        insert_row(0);
        return;
    }
    // Kept for the menu's actions, which run after this handler has returned, as popup() does not
    // wait for a choice.
    m_pressed = event->pos();
    const QModelIndex index = indexAt(m_pressed);
    if (event->button() == Qt::LeftButton && index.isValid()) {
        if (index.column() == 0) {
            select_and_edit(index);
        } else {
            selectionModel()->setCurrentIndex(index.sibling(index.row(), 0),
                                              QItemSelectionModel::ClearAndSelect);
            m_menu->popup(viewport()->mapToGlobal(m_pressed));
        }
    } else if (event->button() == Qt::RightButton) {
        if (index.isValid())
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        else
            selectionModel()->clear();
        m_menu->popup(viewport()->mapToGlobal(m_pressed));
    }
    QTreeView::mousePressEvent(event);
}

// Walks the topics with its own stack instead of recursion. The invalid root is not expanded, only
// its rows are pushed; a topic without rows is dropped before the expand. Plain indexes suffice,
// as expanding moves no rows in the model.
void meeting_minutes_treeview::expand_branches() {
    std::vector<QModelIndex> left{QModelIndex()};
    while (!left.empty()) {
        const QModelIndex parent = left.back();
        left.pop_back();
        const int rows = model()->rowCount(parent);
        if (rows == 0) continue;
        if (parent.isValid() && !isExpanded(parent)) expand(parent);
        for (int row = 0; row < rows; ++row) left.push_back(model()->index(row, 0, parent));
    }
}

void meeting_minutes_treeview::rowsInserted(const QModelIndex& parent, int start, int end) {
    // Expanding an open branch again would repaint the outline at every notice.
    if (!isExpanded(parent)) expand(parent);
    // Called before Qt's handler, so updates are already off when that one reacts to the new rows.
    rest();
    QTreeView::rowsInserted(parent, start, end);
}

void meeting_minutes_treeview::rest() {
    if (const qint64 rest = rest_ns(); rest > 0) {
        setUpdatesEnabled(false);
        // Nanoseconds to whole milliseconds, plus one so the timer cannot fire early. A 10 ms
        // layout that ended 15 ms ago leaves 4 * 10 - 15 = 25 ms, and the timer gets 26. Further
        // notices restart it with what is left, so they do not push the end back.
        m_rested->start(static_cast<int>(rest / 1000000) + 1);
    }
}

void meeting_minutes_treeview::dataChanged(const QModelIndex& topLeft,
                                           const QModelIndex& bottomRight,
                                           const QVector<int>& roles) {
    // The shortcut below fits one changed cell; a range or an invalid index takes Qt's full path.
    if (topLeft != bottomRight || !topLeft.isValid())
        return QTreeView::dataChanged(topLeft, bottomRight, roles);
    if (QWidget* editor = indexWidget(topLeft))
        itemDelegate(topLeft)->setEditorData(editor, topLeft);
    viewport()->update();
}

// Zero while an editor is open, so typing is not held up, and before the first layout, when there
// is nothing to measure by. Turns negative once the rest is over, so callers test for more than
// zero.
qint64 meeting_minutes_treeview::rest_ns() const {
    if (state() == EditingState || !m_since_layout.isValid()) return 0;
    return kLayoutRest * m_layout_ns - m_since_layout.nsecsElapsed();
}

void meeting_minutes_treeview::setModel(QAbstractItemModel* model) {
    if (this->model()) {
        // The lambdas connected below cannot be named in a disconnect, hence the null slot. Left
        // connected, they would keep reacting to the former model, or run twice if the same one
        // were set again.
        disconnect(this->model(), &QAbstractItemModel::rowsMoved, this, nullptr);
        disconnect(this->model(), &QAbstractItemModel::rowsRemoved, this, nullptr);
    }
    QTreeView::setModel(model);
    if (!model) return;
    // Topics that anyone moves under another show there, as inserted ones do: a topic that
    // adopts its following siblings would otherwise hide them in a collapsed branch.
    connect(model, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int, int, const QModelIndex& destination, int) {
                expand(destination);
                rest();
            });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { rest(); });
}

void meeting_minutes_treeview::updateGeometries() {
    if (!isVisible() || m_rested->isActive()) return;
    QTreeView::updateGeometries();
}

void meeting_minutes_treeview::timerEvent(QTimerEvent* event) {
    // Qt runs its delayed layout from inside this event, so the flag tells doItemsLayout that call
    // from the ones painting or a press makes.
    m_timed = true;
    QTreeView::timerEvent(event);
    m_timed = false;
}

void meeting_minutes_treeview::doItemsLayout() {
    // Only the timer's layout waits: painting, a press or an open editor have theirs at once,
    // and the layout stays due meanwhile, so nothing reads the rows laid out before.
    if (m_timed && rest_ns() > 0) {
        // Qt's delayed-layout timer has fired and is used up; setting it again keeps the layout
        // due.
        scheduleDelayedItemsLayout();
        return;
    }
    // The rest ends here, before Qt's layout measures the scroll bars.
    m_rested->stop();
    QElapsedTimer took;
    took.start();
    QTreeView::doItemsLayout();
    // Sets the length of the next rest, counted from the end of this layout: after 10 ms of work
    // the timer's layouts wait 40 ms, about a fifth of the time spent laying out.
    m_layout_ns = took.nsecsElapsed();
    m_since_layout.start();
    // m_rested was stopped above, so its timeout will not turn painting on again; without this
    // line the outline would stay frozen.
    if (!updatesEnabled()) setUpdatesEnabled(true);
}

}  // namespace mardusk::velorin::view
