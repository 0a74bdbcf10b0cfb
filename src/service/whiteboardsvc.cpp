/*
 * Passes the Qt side's board requests to the engine and mirrors part of the board's state in
 * m_status. Requests go down as direct engine calls; what the engine reports comes in through
 * separate methods, which write m_status first and then emit a signal, so that slots already find
 * the new state. Local files take a longer way: they are prepared on a pool thread, and only then
 * does a queued call on the application object's thread hand the cached copy to the engine.
 */
#include "service/whiteboardsvc.h"

#include "service/board_engine.h"
#include "service/local_file_prep.h"
#include "util/app_paths.h"
#include "util/file_kind.h"
#include "util/logger.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QThreadPool>

namespace mardusk::velorin::service {

namespace {

// The engine's UI command kinds.
enum ui_command : int {
    // These numbers go to sendUICommand as they stand, so an entry's value must not change when
    // the list is reordered or extended.
    save = 5,
    next_page = 6,
    prev_page = 7,
    go_to_page = 8,
    next_doc_page = 9,
    prev_doc_page = 10,
    remove_selected_widget = 11,
    add_page = 12,
    page_at_front = 18,
    page_after = 19,
    remove_page = 20,
};
// Equal to remove_selected_widget but sent through sendWidgetCommand, which also takes the ids of
// the widget; the two constants are not interchangeable.
constexpr int kDeleteWidget = 11;
// The canvas's OpenGL ES renderer.
constexpr int kGlTypeEs = 1;
// Backgrounds on which the pen turns white or black to stay visible; -1 keeps the pen's width.
constexpr const char* kDarkBackgrounds[] = {"#FF212121", "#FF1F795E"};
// Alpha comes first, as QColor reads names of this length: FF for opaque, then red, green and
// blue.
constexpr const char* kLightBackground = "#FFF5F5F5";
constexpr const char* kWhitePen = "#FFFFFFFF";
constexpr const char* kBlackPen = "#FF000000";
constexpr int kKeepWidth = -1;

}  // namespace

// Built on the first call and bound to the real engine; the public constructor takes any other
// engine. The service does not own the engine and never deletes it, so the engine must outlive it.
whiteboardsvc* whiteboardsvc::instance() {
    static whiteboardsvc service(board_engine::real());
    return &service;
}

whiteboardsvc::whiteboardsvc(board_engine* engine)
    : m_engine(engine),
      m_status(std::make_unique<model::whiteboard_status>()),
      m_logger(util::logger::make("whiteboardsvc")) {
    // Queued connections copy their arguments by registered type; on_enter_single_view_mode
    // carries both of these.
    qRegisterMetaType<single_view_type>("single_view_type");
    qRegisterMetaType<std::vector<int>>("std::vector<int>");
}

whiteboardsvc::~whiteboardsvc() = default;

void whiteboardsvc::init_renderer() {
    const QString config = util::config_dir();
    // The file names are appended without a separator, so config_dir() has to end with one.
    m_engine->addRenderResource("animation", util::local_path(config + "LoadingAnimation.json"),
                                util::local_path(config + "LoadingAnimation.png"));
    m_engine->createRenderer(kGlTypeEs);
    m_engine->initializeRenderer();
}

void whiteboardsvc::create_screen(int kind, const QString& name, int width, int height) {
    m_engine->createScreen(kind, name.toStdString(), width, height);
}

void whiteboardsvc::command(int kind, const QString& argument) {
    m_engine->sendUICommand(kind, argument.toStdString());
}

// The page methods only send a request. current_page() and page_count() keep their old values
// until the engine's report arrives in update_page_number.
void whiteboardsvc::goto_next_page() {
    command(next_page);
}
void whiteboardsvc::goto_prev_page() {
    command(prev_page);
}
void whiteboardsvc::goto_page(const QString& page) {
    command(go_to_page, page);
}
void whiteboardsvc::goto_next_doc_page() {
    command(next_doc_page);
}
void whiteboardsvc::goto_prev_doc_page() {
    command(prev_doc_page);
}
void whiteboardsvc::remove_widget() {
    command(remove_selected_widget);
}
void whiteboardsvc::save_board() {
    command(save);
}
void whiteboardsvc::new_page() {
    command(add_page);
}
void whiteboardsvc::insert_page_at_front() {
    command(page_at_front);
}
void whiteboardsvc::insert_page_after(const QString& pageId) {
    command(page_after, pageId);
}
void whiteboardsvc::delete_page(const QString& pageId) {
    command(remove_page, pageId);
}

// Names its widget by id, unlike remove_widget, which passes none and leaves the choice to the
// engine's selection.
void whiteboardsvc::delete_text_block(const QString& id, const QString& targetId) {
    m_engine->sendWidgetCommand(kDeleteWidget, id.toStdString(), targetId.toStdString());
}

QJsonArray whiteboardsvc::page_list() {
    const std::string text = m_engine->getPageSummaries();
    // Text that is not valid JSON, or whose top level is no array, gives an empty array, so a
    // caller cannot tell a failed read from a board without pages.
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).array();
}

bool whiteboardsvc::insert_local(
    const QString& name, const QString& path, bool picture_only,
    std::function<void(const QString& cached, const QByteArray& md5)> insert, insert_done done) {
    const util::file_kind_value kind = util::file_kind(QFileInfo(path).fileName());
    // Pictures, PDFs and file_not_accepted go on to the worker; every other kind is refused here
    // before the file is read. A PDF passes even with picture_only set, since that flag is handed
    // on to prepare_local_file.
    if (kind != util::file_not_accepted && kind != util::file_image && kind != util::file_pdf) {
        const insert_refusal why =
            picture_only ? insert_refusal::not_a_picture : insert_refusal::office_document;
        refuse_insert(why, path);
        // On this path done runs before insert_local returns, so a caller must be ready for it
        // inside its own call.
        if (done) done(refusal_text(why));
        return false;
    }
    // The worker carries this pointer along without using it; it is tested only in the queued
    // call. A plain this could dangle by then, as preparing a file may outlast the service.
    QPointer<whiteboardsvc> self(this);
    const QString cache = util::cache_dir();
    QThreadPool::globalInstance()->start([=] {
        const prepared_file file =
            prepare_local_file(path, name, picture_only, kMaxImageEdge, cache);
        // The application object outlives every service; the service is asked for on arrival.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [=] {
                // With the service gone the result is dropped: neither insert nor done is called.
                if (!self) return;
                if (file.refusal)
                    self->refuse_insert(*file.refusal, path, file.detail);
                else
                    insert(file.cached, file.md5);
                // Runs after insert or the refusal, so the engine call or the insert_refused
                // signal has already been made when the caller hears the end.
                if (done) done(file.refusal ? refusal_text(*file.refusal) : QString());
            },
            Qt::QueuedConnection);
    });
    // True means only that the preparation was queued; the file can still be refused later,
    // through done and insert_refused.
    return true;
}

// The log gets the detail when there is one, while the signal carries the general text for the
// reason in either case.
void whiteboardsvc::refuse_insert(insert_refusal why, const QString& path, const QString& detail) {
    m_logger->warn(
        QString("not inserted: %1 (%2)").arg(path, detail.isEmpty() ? refusal_text(why) : detail));
    emit insert_refused(refusal_text(why));
}

void whiteboardsvc::insert_image(const QString& resourceId, const QString& name,
                                 const QString& path, const QRect& rect, insert_done done) {
    insert_in_rect(resourceId, name, path, rect, true, std::move(done));
}

void whiteboardsvc::insert_document(const QString& resourceId, const QString& name,
                                    const QString& path, const QRect& rect, insert_done done) {
    insert_in_rect(resourceId, name, path, rect, false, std::move(done));
}

void whiteboardsvc::insert_in_rect(const QString& resourceId, const QString& name,
                                   const QString& path, const QRect& rect, bool picture_only,
                                   insert_done done) {
    insert_local(
        name, path, picture_only,
        [this, resourceId, path, rect](const QString& cached, const QByteArray& md5) {
            // The engine is told the source's own file name, but reads the cached copy; the name
            // parameter serves only the preparation. The captured this relies on insert_local
            // testing its QPointer before it calls this function.
            m_engine->insertLocalFile(resourceId.toStdString(),
                                      QFileInfo(path).fileName().toStdString(), md5.toStdString(),
                                      util::local_path(cached), rect.x(), rect.y(), rect.width(),
                                      rect.height());
        },
        std::move(done));
}

// Differs from insert_in_rect in passing float fractions to dropLocalFile and in returning whether
// the drop was taken, which the caller needs at once.
bool whiteboardsvc::insert_dropped_file(const QString& resourceId, const QString& name,
                                        const QString& path, float x, float y, float width,
                                        float height, insert_done done) {
    return insert_local(
        name, path, false,
        [=](const QString& cached, const QByteArray& md5) {
            m_engine->dropLocalFile(resourceId.toStdString(),
                                    QFileInfo(path).fileName().toStdString(), md5.toStdString(),
                                    util::local_path(cached), x, y, width, height);
        },
        std::move(done));
}

// Nothing is read or prepared locally, so there is no done callback and no refusal: the engine
// gets the resource id, name and MD5 as given.
void whiteboardsvc::insert_cloud_file(const QString& resourceId, const QString& name,
                                      const QString& md5, const QRect& rect) {
    m_engine->insertCloudFile(resourceId.toStdString(), name.toStdString(), md5.toStdString(),
                              rect.x(), rect.y(), rect.width(), rect.height());
}

void whiteboardsvc::drop_cloud_file(const QString& resourceId, const QString& name,
                                    const QString& md5, float x, float y, float width,
                                    float height) {
    m_engine->dropResource(resourceId.toStdString(), name.toStdString(), md5.toStdString(), x, y,
                           width, height);
}

// Only a size is passed, no position. The new text block is not recorded in m_status.
void whiteboardsvc::insert_text_block(const QString& id, const QString& text, const QString& color,
                                      const QString& bgColor, int fontSize, const QSize& size) {
    m_engine->insertText(id.toStdString(), text.toStdString(), color.toStdString(),
                         bgColor.toStdString(), fontSize, size.width(), size.height());
}

void whiteboardsvc::update_text_block(const QString& id, const QString& text, const QString& color,
                                      const QString& bgColor, int fontSize, const QSize& size,
                                      const QString& targetId) {
    m_engine->updateText(id.toStdString(), text.toStdString(), color.toStdString(),
                         bgColor.toStdString(), fontSize, size.width(), size.height(),
                         targetId.toStdString());
}

// Only asks the engine; the single_view flag stays set until leave_single_view_mode takes the
// engine's report.
void whiteboardsvc::exit_single_view() {
    m_engine->exitSingleView();
}

// Puts a new object in place of the old one, so a reference taken from status() earlier must not
// be used afterwards. page_shown and the pen records return to the model's defaults, with no
// signal and no engine call.
void whiteboardsvc::reset_status() {
    m_status = std::make_unique<model::whiteboard_status>();
}

void whiteboardsvc::set_pen_style(int kind, const QString& color, int size) {
    m_status->active_pen_kind = kind;
    // Kind 0 is the pen and 1 the highlighter, each with its own record: kind 1 with size 12 sets
    // the highlighter's width to 12 and leaves pen_style() as it was. Another kind, such as 2,
    // becomes the active kind and is signalled, but changes no record and does not reach the
    // engine.
    if (kind == 0 || kind == 1) {
        model::pen_style_info& record = kind == 0 ? m_status->pen : m_status->highlighter;
        record.color = color;
        record.width = size;
        m_engine->setInkStyle(kind, color.toStdString(), size);
    }
    emit penstyle_changed(color, size);
}

// Emits nothing and leaves the pen alone; matching the pen to the background happens in
// update_background_color.
void whiteboardsvc::set_background_color(const QString& color) {
    m_status->background.setNamedColor(color);
    m_engine->setBackgroundColor(color.toStdString());
}

void whiteboardsvc::set_edit_mode(int mode) {
    m_status->edit_mode = mode;
    // A mode outside 0 to 2, such as 3, is kept in m_status but not sent, so the engine stays in
    // its former mode.
    if (mode >= 0 && mode <= 2) m_engine->setEditMode(0, mode);
}

void whiteboardsvc::update_page_number(int current, int total) {
    m_status->current_page = current;
    m_status->page_count = total;
    // Set by the first report and never cleared here; only reset_status brings back the loading
    // state.
    m_status->page_shown = true;
    emit on_page_number_changed(current, total);
}

void whiteboardsvc::enter_single_view_mode(const QString& widgetid, const QString& title,
                                           single_view_type viewtype, int cur_page, int total_pages,
                                           const std::vector<int>& action_list) {
    m_status->single_view = true;
    emit on_enter_single_view_mode(widgetid, title, viewtype, cur_page, total_pages, action_list);
}

void whiteboardsvc::leave_single_view_mode() {
    m_status->single_view = false;
    emit on_leave_single_view_mode();
}

// Makes the pen the active kind even if the highlighter was in use. The highlighter's record is
// untouched, and penstyle_changed carries -1 as its size.
void whiteboardsvc::recolor_pen(const char* color) {
    m_status->active_pen_kind = 0;
    m_status->pen.color = color;
    m_status->pen.width = kKeepWidth;
    m_engine->setInkStyle(0, color, kKeepWidth);
    emit penstyle_changed(color, kKeepWidth);
}

// Takes the engine's report, so the colour is not sent back to it. Case is ignored: #ff1f795e
// matches the second dark entry and gives a white pen.
void whiteboardsvc::update_background_color(const QString& color) {
    m_status->background.setNamedColor(color);
    auto is = [&color](const char* other) {
        return color.compare(other, Qt::CaseInsensitive) == 0;
    };
    // The dark entries are compared one by one, so a colour added to kDarkBackgrounds needs its
    // own test here. A background in neither group leaves the pen as it is.
    if (is(kDarkBackgrounds[0]) || is(kDarkBackgrounds[1]))
        recolor_pen(kWhitePen);
    else if (is(kLightBackground))
        recolor_pen(kBlackPen);
    // Comes after the recolouring, so slots that read pen_style() find the pen that goes with the
    // new background.
    emit background_color_changed(color);
}

}  // namespace mardusk::velorin::service
