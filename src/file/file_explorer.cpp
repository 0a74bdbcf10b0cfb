/*
 * Ties the title bar, the list, the directory cache and the board together. Navigation ends in
 * open_dir, which takes a model from the cache, remembers it as current and shows it. Choosing a
 * file goes the other way: the list sends a resource id, which is looked up in the current model
 * and passed to the board with a position and size.
 */
#include "file/file_explorer.h"

#include "file/dir_model.h"
#include "file/dir_model_cache.h"
#include "file/file_command_bar.h"
#include "file/file_item_delegate.h"
#include "file/file_listview.h"
#include "service/whiteboardsvc.h"
#include "widget/panel_style.h"
#include "widget/styled_widget.h"

#include <QVBoxLayout>

namespace mardusk::velorin::widget {

// A null board or cache selects the shared instance; passing others lets the panel work on its own
// objects.
file_explorer::file_explorer(QWidget* parent, service::whiteboardsvc* board,
                             file::model::dir_model_cache* cache)
    : QWidget(parent),
      m_board(board ? board : service::whiteboardsvc::instance()),
      m_cache(cache ? cache : &file::model::dir_model_cache::instance()),
      m_bar(new file_command_bar(this)),
      m_list(new file_listview),
      m_delegate(new file_item_delegate(this)) {
    setMaximumWidth(kMaxWidth);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    // The list was made without a parent; adding it to this widget's layout gives it one.
    layout->addWidget(m_list);
    m_list->setItemDelegate(m_delegate);
    connect(m_list, &file_listview::on_node_selected, this, &file_explorer::on_node_selected);
    connect(m_list, &file_listview::on_node_highlight, this, &file_explorer::on_node_highlight);
    connect(m_list, &file_listview::on_dir_selected, this, &file_explorer::on_dir_selected);
    connect(m_bar, &file_command_bar::go_home, this, &file_explorer::on_back_homepage_event);
    connect(m_bar, &file_command_bar::refresh, this, &file_explorer::on_refresh_event);
    connect(m_bar, &file_command_bar::close, this, &file_explorer::close);
    setStyleSheet(kSidePanelStyle);
    // Comes last because it uses the bar, the list and the cache. It fetches the root even if
    // cached, so construction blocks for the requests.
    open_dir(0, true);
}

void file_explorer::paintEvent(QPaintEvent*) {
    paint_styled_background(this);
}

void file_explorer::open_dir(int catalogId, bool refresh) {
    auto model = m_cache->get(catalogId, refresh);
    if (!model) return;
    // The view stores only a raw pointer, and a later refresh can drop the cache's reference, so
    // this one keeps the shown model alive.
    m_current = model;
    m_bar->set_path(QString::fromUtf8(model->name()));
    m_list->setVisible(true);
    m_list->setModel(model.get());
}

void file_explorer::on_node_selected(const QString& resource_id) {
    if (!m_current) return;
    // Ids are stored as UTF-8 bytes, so the text is converted once before comparing. An id not
    // found in the current directory does nothing.
    const QByteArray wanted = resource_id.toUtf8();
    for (const auto& file : m_current->files()) {
        if (file->resourceId != wanted) continue;
        // Each side falls back on its own: a file of 1200 by 0 is placed as 1200 by 600.
        m_board->insert_cloud_file(
            QString::fromUtf8(file->resourceId), QString::fromUtf8(file->name),
            QString::fromUtf8(file->fileMd5),
            QRect(kPlaceX, kPlaceY, file->width > 0 ? file->width : kDefaultWidth,
                  file->height > 0 ? file->height : kDefaultHeight));
        return;
    }
}

void file_explorer::on_node_highlight(const QString&) {}

void file_explorer::on_dir_selected(int catalog_id) {
    open_dir(catalog_id, false);
}

void file_explorer::on_back_homepage_event() {
    open_dir(0, false);
}

void file_explorer::on_refresh_event() {
    // If no directory could be opened yet, this tries the root again.
    open_dir(m_current ? m_current->catalog_id() : 0, true);
}

}  // namespace mardusk::velorin::widget
