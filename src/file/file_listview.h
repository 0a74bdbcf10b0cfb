#pragma once

#include <QListView>

class QGestureEvent;

namespace mardusk::velorin::widget {

// The cloud-disk list: a double click or a tap opens a directory or puts a file on the board;
// files can be dragged onto the canvas.
class file_listview : public QListView {
    Q_OBJECT
public:
    explicit file_listview(QWidget* parent = nullptr);

signals:
    void on_node_selected(QString resource_id);
    void on_dir_selected(int catalog_id);
    void on_node_highlight(QString resource_id);

protected slots:
    void item_double_clicked(const QModelIndex& index);
    bool processGesture(QGestureEvent* event);

protected:
    bool event(QEvent* event) override;
};

}  // namespace mardusk::velorin::widget
