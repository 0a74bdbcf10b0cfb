// The application's hooks for engine tests: each call is recorded instead of reaching a UI.
#include "support/app_notify_recorder.h"

#include "io/app_notify.h"

#include <mutex>

namespace VLTest {
namespace {

// A function-local static is built on the first call, so a hook reached while other files' statics
// are still being initialized finds a ready mutex.
std::mutex& recordLock() {
    static std::mutex lock;
    return lock;
}

// The reference itself is unguarded: a caller must hold recordLock() for as long as it uses it.
std::vector<std::string>& records() {
    static std::vector<std::string> calls;
    return calls;
}

// The caller has already built the text, so the lock covers only the append. Calls from several
// threads are listed in the order they got the lock.
void record(std::string call) {
    std::lock_guard<std::mutex> guard(recordLock());
    records().push_back(std::move(call));
}

}  // namespace

// The copy is made while the lock is held, so calls recorded later don't change a list a test is
// already reading.
std::vector<std::string> appNotifications() {
    std::lock_guard<std::mutex> guard(recordLock());
    return records();
}

// The list lasts as long as the process, so calls recorded by one test remain for the next one run
// in it until this is called.
void clearAppNotifications() {
    std::lock_guard<std::mutex> guard(recordLock());
    records().clear();
}

}  // namespace VLTest

using VLTest::record;

// Arguments are written raw, with no quotes or escapes, so an expected text must repeat the JSON
// character for character.
void notify_attendees(std::string json) {
    record("notify_attendees(" + json + ")");
}

void notify_attenders(std::string json) {
    record("notify_attenders(" + json + ")");
}

void notify_invitees(std::string json) {
    record("notify_invitees(" + json + ")");
}

void notify_user_online_status(std::string accountId, int online, std::string extra) {
    record("notify_user_online_status(" + accountId + "," + std::to_string(online) + "," + extra +
           ")");
}

void notify_widgets_refused(std::string pageId, size_t refused, size_t offered) {
    record("notify_widgets_refused(" + pageId + "," + std::to_string(refused) + "," +
           std::to_string(offered) + ")");
}

void notify_background_color_changed(std::string color) {
    record("notify_background_color_changed(" + color + ")");
}

void notify_board_size_changed(int width, int height) {
    record("notify_board_size_changed(" + std::to_string(width) + "," + std::to_string(height) +
           ")");
}

void notify_document_pages(std::string json) {
    record("notify_document_pages(" + json + ")");
}

void notify_filepath_ready(std::string path, std::string resourceId, std::string name) {
    record("notify_filepath_ready(" + path + "," + resourceId + "," + name + ")");
}

void notify_leave_single_view_mode() {
    record("notify_leave_single_view_mode()");
}

void notify_enter_single_view_mode(int widgetKind, std::string widgetId, std::string title,
                                   std::vector<int> barActions,
                                   VLCore::Command::PageNavState pageState) {
    // The codes are joined by spaces because commas part the arguments: codes 3 and 5 give "{3
    // 5}", and an empty list gives "{}".
    std::string actions;
    for (const int code : barActions)
        actions += (actions.empty() ? "" : " ") + std::to_string(code);
    record("notify_enter_single_view_mode(" + std::to_string(widgetKind) + "," + widgetId + "," +
           title + ",{" + actions + "},{" + std::to_string(pageState.currentPage) + "," +
           std::to_string(pageState.pageCount) + "," + (pageState.isDocument ? "true" : "false") +
           "," + pageState.text + "})");
}

// The page state's fields come in the same order as in notify_enter_single_view_mode, but without
// braces around them.
void notify_doc_page_number_changed(VLCore::Command::PageNavState pageState) {
    record("notify_doc_page_number_changed(" + std::to_string(pageState.currentPage) + "," +
           std::to_string(pageState.pageCount) + "," + (pageState.isDocument ? "true" : "false") +
           "," + pageState.text + ")");
}

// The flag is spelled out as a word, where std::to_string would give 1 or 0: page 2 of 5 reads
// "notify_page_number_changed(2,5,true)".
void notify_page_number_changed(int current, int total, bool flag) {
    record("notify_page_number_changed(" + std::to_string(current) + "," + std::to_string(total) +
           "," + (flag ? "true" : "false") + ")");
}

void notify_toast(std::string text) {
    record("notify_toast(" + text + ")");
}

void notify_render_hook() {
    record("notify_render_hook()");
}

void notify_transfer_progress(std::string resourceId, uint64_t received, uint64_t total) {
    record("notify_transfer_progress(" + resourceId + "," + std::to_string(received) + "," +
           std::to_string(total) + ")");
}

void notify_transfer_failed(std::string resourceId, std::string reason) {
    record("notify_transfer_failed(" + resourceId + "," + reason + ")");
}

void notify_transfer_error(std::string resourceId, std::string path) {
    record("notify_transfer_error(" + resourceId + "," + path + ")");
}

void notify_text_block_event(std::string widgetId, const std::string& text,
                             const std::string& textColor, const std::string& bgColor, int fontSize,
                             int kind, std::string parentId) {
    record("notify_text_block_event(" + widgetId + "," + text + "," + textColor + "," + bgColor +
           "," + std::to_string(fontSize) + "," + std::to_string(kind) + "," + parentId + ")");
}
