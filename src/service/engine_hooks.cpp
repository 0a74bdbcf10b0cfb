// The engine's hooks into the application. They run on whatever thread raised the event; each
// hands its values to the GUI thread, where the services and models live, in the order of the
// calls (events posted to one object are delivered in posting order).
#include "core/datamodel/page.h"
#include "core/log/log_gate.h"
#include "io/app_notify.h"
#include "model/room.h"
#include "service/gui_thread.h"
#include "service/mediaboardsvc.h"
#include "service/meetingsvc.h"
#include "service/whiteboardsvc.h"
#include "util/logger.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

using mardusk::velorin::service::mediaboardsvc;
using mardusk::velorin::service::meetingsvc;
using mardusk::velorin::service::on_gui_thread;
using mardusk::velorin::service::single_view_type;
using mardusk::velorin::service::whiteboardsvc;
namespace model = mardusk::velorin::model;

// Reads the bytes as UTF-8 and makes a copy, which lets a queued work own its text.
QString text(const std::string& value) {
    return QString::fromStdString(value);
}

// A participant list from the engine; anything but an array is logged and dropped.
bool parse_array(const std::string& json, QJsonArray& out) {
    // Runs on the thread that raised the event, so a bad list costs the GUI thread nothing. On
    // false, out is left untouched.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    // Malformed JSON yields a null document, which is no array either, so this one test covers
    // both broken text and a valid object or value.
    if (document.isArray()) {
        out = document.array();
        return true;
    }
    // A static local is initialised once even when several threads arrive together, which matters
    // because hooks may run on any thread.
    static const auto logger = mardusk::velorin::util::logger::make("engine_hooks");
    logger->warn(
        QString("dropped a participant list that is not a JSON array (%1 bytes)").arg(json.size()));
    return false;
}

// Widget kinds 0 (office document) and 4 (text) show as documents, 3 (live video) as video.
single_view_type view_type(int widgetKind) {
    // A kind without a case keeps its number: 2 becomes the enumerator whose value is 2. For those
    // kinds the enum's values must therefore stay in step with the engine's numbers.
    switch (widgetKind) {
        case 0:
        case 4:
            return mardusk::velorin::service::single_view_document;
        case 3:
            return mardusk::velorin::service::single_view_live_video;
        default:
            return static_cast<single_view_type>(widgetKind);
    }
}

// Must run on the GUI thread, as it changes the room and emits a signal.
void add_invitees(const QJsonArray& invitees) {
    model::room* current = mediaboardsvc::instance()->current_room();
    for (const QJsonValue& entry : invitees) {
        const QJsonObject data = entry.toObject();
        const QString accountId = data.value("accountId").toString();
        // Someone already in the room keeps the present role and is not announced again, so an
        // engine list that repeats known people adds only the new ones.
        if (current->find_user(accountId)) continue;
        const auto member = model::user::from_json(data);
        // The role is set before the member joins the room and before the signal, so whoever
        // reacts to either finds an invitee.
        member->set_role(model::role_invitee);
        current->add_user(member);
        emit meetingsvc::instance()->on_new_participant(accountId);
    }
}

}  // namespace

extern "C" {

void notify_attendees(std::string attendeesJson) {
    QJsonArray list;
    if (!parse_array(attendeesJson, list)) return;
    // The parsed list is captured by value, because this hook returns before the merge runs.
    on_gui_thread([list] { mediaboardsvc::instance()->merge_participants(list); });
}

void notify_attenders(std::string) {}

void notify_invitees(std::string inviteesJson) {
    QJsonArray list;
    if (!parse_array(inviteesJson, list)) return;
    on_gui_thread([list] { add_invitees(list); });
}

void notify_user_online_status(std::string accountId, int online, std::string) {
    // The member is looked up when the work runs, not when it is posted. A status raised after a
    // participant list on the same thread therefore finds the people that list brought in; an
    // unknown id is ignored.
    on_gui_thread([id = text(accountId), online] {
        if (const auto member = mediaboardsvc::instance()->current_room()->find_user(id))
            member->set_online(online != 0);
    });
}

void notify_background_color_changed(std::string color) {
    on_gui_thread(
        [color = text(color)] { whiteboardsvc::instance()->update_background_color(color); });
}

void notify_board_size_changed(int width, int height) {
    on_gui_thread([=] { emit whiteboardsvc::instance()->size_changed(width, height); });
}

void notify_document_pages(std::string) {}

void notify_filepath_ready(std::string path, std::string resourceId, std::string name) {
    // Each initialiser on the right still means the hook's parameter, while the name on the left
    // is the QString that the work keeps.
    on_gui_thread([path = text(path), id = text(resourceId), name = text(name)] {
        emit whiteboardsvc::instance()->on_filepath_ready(path, id, name);
    });
}

void notify_leave_single_view_mode() {
    on_gui_thread([] { whiteboardsvc::instance()->leave_single_view_mode(); });
}

void notify_enter_single_view_mode(int widgetKind, std::string widgetId, std::string title,
                                   std::vector<int> barActions,
                                   VLCore::Command::PageNavState pageState) {
    // The kind is translated and the texts are converted before posting; the actions are moved and
    // the page state is copied. The work thus owns all it needs after the hook has returned.
    on_gui_thread([type = view_type(widgetKind), id = text(widgetId), title = text(title),
                   actions = std::move(barActions), pageState] {
        whiteboardsvc::instance()->enter_single_view_mode(id, title, type, pageState.currentPage,
                                                          pageState.pageCount, actions);
    });
}

void notify_doc_page_number_changed(VLCore::Command::PageNavState pageState) {
    on_gui_thread([pageState] {
        emit whiteboardsvc::instance()->on_doc_page_number_changed(pageState.currentPage,
                                                                   pageState.pageCount);
    });
}

void notify_page_number_changed(int current, int total, bool flag) {
    // Without the flag the report is dropped before anything is posted, and the shown page number
    // stays as it is.
    if (!flag) return;
    on_gui_thread([=] { whiteboardsvc::instance()->update_page_number(current, total); });
}

// Logged where it happens: the program's log is safe from any thread. A flood of such pages
// writes a few lines and then a count.
void notify_widgets_refused(std::string pageId, size_t refused, size_t offered) {
    static const auto logger = mardusk::velorin::util::logger::make("board_page");
    // One gate serves all pages, so a flood spread over many pages is held back as one. When
    // admit() returns nothing no line is written; otherwise its note is added to the end of the
    // line.
    static VLCore::Log::LogGate gate;
    if (const auto note = gate.admit())
        logger->warn(QString("page %1: %2 of %3 widgets refused, more than %4 a page")
                         .arg(text(pageId))
                         .arg(refused)
                         .arg(offered)
                         .arg(VLCore::DataModel::Page::kMaxWidgets) +
                     text(*note));
}

void notify_toast(std::string) {}
void notify_render_hook() {}
void notify_transfer_progress(std::string, uint64_t, uint64_t) {}
void notify_transfer_failed(std::string, std::string) {}
void notify_transfer_error(std::string, std::string) {}
void notify_transfer_finished(std::string) {}

void notify_notice_text(std::string text) {
    notify_toast(std::move(text));
}

void notify_download_ended(std::string resourceId, std::string path) {
    notify_transfer_error(std::move(resourceId), std::move(path));
}

// Kind 1 announces a new block, 0 an update and 2 a change of font size; any other, such as 5, is
// dropped before posting. The new-block signal carries no parent id, while the other two pass it
// as their target.
void notify_text_block_event(std::string widgetId, const std::string& text_,
                             const std::string& textColor, const std::string& bgColor, int fontSize,
                             int kind, std::string parentId) {
    enum { update_block = 0, new_block = 1, font_size = 2 };
    if (kind != update_block && kind != new_block && kind != font_size) return;
    // The text and both colours arrive as references that may end with the call, so they are
    // converted here and the work uses only the copies.
    on_gui_thread([=, id = text(widgetId), body = text(text_), color = text(textColor),
                   background = text(bgColor), target = text(parentId)] {
        auto* board = whiteboardsvc::instance();
        if (kind == new_block)
            emit board->on_new_text_block_received(id, body, color, background, fontSize);
        else if (kind == update_block)
            emit board->on_update_text_block_received(id, body, color, background, fontSize,
                                                      target);
        else
            emit board->on_font_size_changed(id, body, color, background, fontSize, target);
    });
}
}
