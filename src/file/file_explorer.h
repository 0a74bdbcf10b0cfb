#pragma once

#include <QWidget>

#include <memory>

namespace mardusk::velorin::file::model {
class dir_model;
class dir_model_cache;
}  // namespace mardusk::velorin::file::model
namespace mardusk::velorin::service {
class whiteboardsvc;
}

namespace mardusk::velorin::widget {

class file_command_bar;
class file_item_delegate;
class file_listview;

// The cloud-disk panel: browses the directories of the user's file group and puts a file on the
// board by a double click or a tap, or lets it be dragged onto the canvas.
class file_explorer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 500;
    // Where a chosen file lands, and its size when the server knows none.
    static constexpr int kPlaceX = 100;
    static constexpr int kPlaceY = 100;
    static constexpr int kDefaultWidth = 800;
    static constexpr int kDefaultHeight = 600;

    explicit file_explorer(QWidget* parent, service::whiteboardsvc* board = nullptr,
                           file::model::dir_model_cache* cache = nullptr);

    // Shows that directory, fetched when it is not cached or refresh is asked for; a failed
    // fetch changes nothing.
    void open_dir(int catalogId, bool refresh);

    file_command_bar* command_bar() const { return m_bar; }
    file_listview* list() const { return m_list; }
    const std::shared_ptr<file::model::dir_model>& current() const { return m_current; }

signals:
    void close();

protected slots:
    void on_node_selected(const QString& resource_id);
    void on_node_highlight(const QString& resource_id);
    void on_dir_selected(int catalog_id);
    void on_back_homepage_event();
    void on_refresh_event();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    service::whiteboardsvc* m_board;
    file::model::dir_model_cache* m_cache;
    file_command_bar* m_bar;
    file_listview* m_list;
    file_item_delegate* m_delegate;
    std::shared_ptr<file::model::dir_model> m_current;
};

}  // namespace mardusk::velorin::widget
