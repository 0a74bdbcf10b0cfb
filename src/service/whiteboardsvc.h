#pragma once

#include "model/whiteboard_status.h"
#include "service/local_file_prep.h"

#include <QColor>
#include <QJsonArray>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace mardusk::velorin::util {
class logger;
}

namespace mardusk::velorin::service {

class board_engine;

// How a widget shown alone is presented.
enum single_view_type : int {
    single_view_document = 0,
    single_view_image = 1,
    single_view_live_video = 2,
};

// The Qt side's one door to the board for pages, documents, widgets, text blocks, pen styles and
// the renderer, keeping the board's display state for menus and bars. GUI thread only; the
// engine's reports arrive through the engine hooks, already on the GUI thread.
class whiteboardsvc : public QObject {
    Q_OBJECT
public:
    // Cached pictures are shrunk so that their longer edge is at most this many pixels.
    static constexpr int kMaxImageEdge = 1920;

    static whiteboardsvc* instance();
    explicit whiteboardsvc(board_engine* engine);
    ~whiteboardsvc() override;

    // The engine calls that the canvas makes itself.
    board_engine* engine() const { return m_engine; }

    void init_renderer();
    void create_screen(int kind, const QString& name, int width, int height);

    void goto_next_page();
    void goto_prev_page();
    void goto_page(const QString& page);
    void goto_next_doc_page();
    void goto_prev_doc_page();
    void remove_widget();
    void save_board();
    void new_page();
    void insert_page_at_front();
    void insert_page_after(const QString& pageId);
    void delete_page(const QString& pageId);
    void delete_text_block(const QString& id, const QString& targetId);
    QJsonArray page_list();

    // Hears, on the GUI thread, how a local insert ended: empty when the file went to the board,
    // else the reason it was refused, in words for the user (who is also told by insert_refused).
    using insert_done = std::function<void(QString refusal)>;
    // A local picture, copied into the cache as <name>.<suffix> (name: the source's MD5, or
    // empty to have it computed) and shrunk. The file is read, copied and hashed away from the
    // GUI thread; it is refused when it is no regular file, too large, or no whole picture.
    void insert_image(const QString& resourceId, const QString& name, const QString& path,
                      const QRect& rect, insert_done done = {});
    // A local PDF document, prepared the same way, shown as the board's document widget. Office
    // documents are refused: only the file server converts them, and the board shows PDFs.
    void insert_document(const QString& resourceId, const QString& name, const QString& path,
                         const QRect& rect, insert_done done = {});
    // A dropped picture or document, placed at fractions of the canvas; false when its kind is
    // refused at once (the drop is then not taken).
    bool insert_dropped_file(const QString& resourceId, const QString& name, const QString& path,
                             float x, float y, float width, float height, insert_done done = {});
    // Logs why the local file was not inserted and raises insert_refused for the user.
    void refuse_insert(insert_refusal why, const QString& path, const QString& detail = QString());
    // A file of the user's cloud disk, placed at the rectangle (board units).
    void insert_cloud_file(const QString& resourceId, const QString& name, const QString& md5,
                           const QRect& rect);
    // A cloud file dropped on the canvas, placed at fractions of the board.
    void drop_cloud_file(const QString& resourceId, const QString& name, const QString& md5,
                         float x, float y, float width, float height);
    void insert_text_block(const QString& id, const QString& text, const QString& color,
                           const QString& bgColor, int fontSize, const QSize& size);
    void update_text_block(const QString& id, const QString& text, const QString& color,
                           const QString& bgColor, int fontSize, const QSize& size,
                           const QString& targetId);
    void exit_single_view();
    void reset_status();
    void set_pen_style(int kind, const QString& color, int size);
    void set_background_color(const QString& color);
    // What a board touch does: kInkEditMode draws with the pen or the highlighter,
    // kEraserEditMode erases.
    static constexpr int kInkEditMode = 0;
    static constexpr int kEraserEditMode = 1;
    void set_edit_mode(int mode);

    int current_page() const { return m_status->current_page; }
    int page_count() const { return m_status->page_count; }
    // False until the engine has shown the board's page: the board is still loading.
    bool page_shown() const { return m_status->page_shown; }
    model::pen_style_info pen_style() const { return m_status->pen; }
    QColor background_color() const { return m_status->background; }
    const model::whiteboard_status& status() const { return *m_status; }

    // The engine's reports.
    void update_page_number(int current, int total);
    void enter_single_view_mode(const QString& widgetid, const QString& title,
                                single_view_type viewtype, int cur_page, int total_pages,
                                const std::vector<int>& action_list);
    void leave_single_view_mode();
    void update_background_color(const QString& color);

signals:
    void on_page_number_changed(int cur_page, int total_page);
    void on_doc_page_number_changed(int cur_page, int total_page);
    void on_enter_single_view_mode(QString widgetid, QString title,
                                   mardusk::velorin::service::single_view_type viewtype,
                                   int cur_page, int total_pages, std::vector<int> action_list);
    void on_leave_single_view_mode();
    void on_filepath_ready(QString filepath, QString resource_id, QString filename);
    void on_new_text_block_received(QString id, QString text, QString color, QString bg_color,
                                    int font_size);
    void on_update_text_block_received(QString id, QString text, QString color, QString bg_color,
                                       int font_size, QString targetid);
    void on_font_size_changed(QString id, QString text, QString color, QString bg_color,
                              int font_size, QString targetid);
    void background_color_changed(QString color);
    void penstyle_changed(QString color, int size);
    void size_changed(int width, int height);
    // A local file the user chose was not inserted: why, in the user's words.
    void insert_refused(QString reason);

private:
    // Refuses a kind the board never shows at once; else prepares the file on a worker thread,
    // then hands the cache copy's path and MD5 to insert (on the GUI thread, while this service
    // lives) or refuses it, and tells done.
    bool insert_local(const QString& name, const QString& path, bool picture_only,
                      std::function<void(const QString& cached, const QByteArray& md5)> insert,
                      insert_done done);
    // A local file put at the rectangle (board units): a picture, or a picture or PDF.
    void insert_in_rect(const QString& resourceId, const QString& name, const QString& path,
                        const QRect& rect, bool picture_only, insert_done done);
    void command(int kind, const QString& argument = QString());
    void recolor_pen(const char* color);

    board_engine* m_engine;
    std::unique_ptr<model::whiteboard_status> m_status;
    std::shared_ptr<util::logger> m_logger;
};

}  // namespace mardusk::velorin::service

Q_DECLARE_METATYPE(mardusk::velorin::service::single_view_type)
Q_DECLARE_METATYPE(std::vector<int>)
