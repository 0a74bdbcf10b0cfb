// The engine's hooks into the application. The board window and the services that show these
// events are not part of the program yet, so for now each event ends here.
#include "io/app_notify.h"

extern "C" {

void notify_attendees(std::string) {}
void notify_attenders(std::string) {}
void notify_invitees(std::string) {}
void notify_user_online_status(std::string, int, std::string) {}
void notify_background_color_changed(std::string) {}
void notify_board_size_changed(int, int) {}
void notify_document_pages(std::string) {}
void notify_filepath_ready(std::string, std::string, std::string) {}
void notify_leave_single_view_mode() {}
void notify_enter_single_view_mode(int, std::string, std::string, std::vector<int>,
                                   VLCore::Command::PageNavState) {}
void notify_doc_page_number_changed(VLCore::Command::PageNavState) {}
void notify_page_number_changed(int, int, bool) {}
void notify_toast(std::string) {}
void notify_render_hook() {}
void notify_transfer_progress(std::string, uint64_t, uint64_t) {}
void notify_transfer_failed(std::string, std::string) {}
void notify_transfer_error(std::string, std::string) {}
void notify_text_block_event(std::string, const std::string&, const std::string&,
                             const std::string&, int, int, std::string) {}
}
