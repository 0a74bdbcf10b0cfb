/*
 * Turns double clicks and finished taps into a request to open a directory or to choose a file.
 * Both go through item_double_clicked, which decides from the model's roles; gestures reach it by
 * way of event, which diverts them from the base class.
 */
#include "file/file_listview.h"

#include "file/dir_model.h"

#include <QGestureEvent>
#include <QTapGesture>

namespace mardusk::velorin::widget {

using file::model::dir_model;

file_listview::file_listview(QWidget* parent) : QListView(parent) {
    setFlow(QListView::TopToBottom);
    setLayoutDirection(Qt::LeftToRight);
    // Icon mode keeps the flow set explicitly above but switches drag and drop by itself, so the
    // drag settings have to follow it.
    setViewMode(QListView::IconMode);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    grabGesture(Qt::TapGesture, Qt::ReceivePartialGestures);
    connect(this, &QListView::doubleClicked, this, &file_listview::item_double_clicked);
}

void file_listview::item_double_clicked(const QModelIndex& index) {
    // The flag is read first because target_role holds an int for directories and a string for
    // files.
    if (index.data(dir_model::is_dir_role).toInt() != 0)
        emit on_dir_selected(index.data(dir_model::target_role).toInt());
    else
        emit on_node_selected(index.data(dir_model::target_role).toString());
}

bool file_listview::processGesture(QGestureEvent* event) {
    event->accept();
    auto* tap = static_cast<QTapGesture*>(event->gesture(Qt::TapGesture));
    // A tap is reported in several states; acting only on the finished one opens the item once.
    if (tap && tap->state() == Qt::GestureFinished) {
        const QModelIndex index = indexAt(tap->position().toPoint());
        // On blank space indexAt gives an invalid index, whose row is -1.
        if (index.row() >= 0) item_double_clicked(index);
    }
    return true;
}

bool file_listview::event(QEvent* event) {
    if (event->type() == QEvent::Gesture) return processGesture(static_cast<QGestureEvent*>(event));
    return QListView::event(event);
}

}  // namespace mardusk::velorin::widget
