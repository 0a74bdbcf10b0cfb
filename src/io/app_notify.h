#pragma once

#include "core/command/page_nav_state.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// How the engine tells the application about board events: plain functions the engine declares
// and calls, and the application defines (engine tests link a recording definition).
extern "C" {

void notify_attendees(std::string attendeesJson);
void notify_attenders(std::string attendersJson);
void notify_invitees(std::string inviteesJson);
void notify_user_online_status(std::string accountId, int online, std::string extra);
void notify_background_color_changed(std::string color);
void notify_board_size_changed(int width, int height);
void notify_document_pages(std::string pageSummariesJson);
void notify_filepath_ready(std::string path, std::string resourceId, std::string name);
void notify_leave_single_view_mode();
// A widget is shown alone: its kind (0 office, 1 image, 3 video, 4 text), id text, title, the
// single-view tool bar's action codes and its document position.
void notify_enter_single_view_mode(int widgetKind, std::string widgetId, std::string title,
                                   std::vector<int> barActions,
                                   VLCore::Command::PageNavState pageState);
// A document shown alone turned its page; the application takes its current page and count.
void notify_doc_page_number_changed(VLCore::Command::PageNavState pageState);
void notify_page_number_changed(int current, int total, bool flag);
// A short notice for the user.
void notify_toast(std::string text);
// Told when a screen of mode 1 is tapped on the page's ink.
void notify_render_hook();
// Download progress of a board resource, in bytes (the total is 0 while unknown).
void notify_transfer_progress(std::string resourceId, uint64_t received, uint64_t total);
// A resource download failed; the reason is always "404".
void notify_transfer_failed(std::string resourceId, std::string reason);
// A resource download ended and its file was checked; the path is the temporary file's.
void notify_transfer_error(std::string resourceId, std::string path);
// A text block's event: kind 0 opens the editor on it, 1 asks for its picture file (named by
// the MD5 of its content, in "CacheDir"), 2 hands over a new font size.
void notify_text_block_event(std::string widgetId, const std::string& text,
                             const std::string& textColor, const std::string& bgColor, int fontSize,
                             int kind, std::string parentId);

// Widgets of a page refused past its bound: how many of how many offered (one added to a full
// page is one of the page's widgets and itself).
void notify_widgets_refused(std::string pageId, size_t refused, size_t offered);

// The application's names for hooks the engine calls by the names above: each reaches the same
// handler. notify_notice_text is notify_toast, notify_download_ended is notify_transfer_error;
// notify_transfer_finished (a download ended for a resource that asks for no report) has no
// caller in the engine.
void notify_notice_text(std::string text);
void notify_download_ended(std::string resourceId, std::string path);
void notify_transfer_finished(std::string resourceId);
}
