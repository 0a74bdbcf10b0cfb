#pragma once

namespace mardusk::velorin::widget {

// Every tool button of the meeting window and its bars is one of these kinds; the values are
// stored and compared as ints.
enum class ButtonType : int {
    mic = 1,
    video = 2,
    chat = 3,
    mute_audio = 4,
    permission = 5,
    permission_bar = 6,
    add_member = 7,
    pen_menu = 8,
    highlighter = 9,
    speaking = 10,
    unused_11 = 11,
    page_prev = 12,
    page_next = 13,
    page_new = 14,
    page_navigator = 15,
    navi_add_page = 16,
    navi_delete_page = 17,
    navi_left = 18,
    navi_right = 19,
    navi_close = 20,
    cloud_list = 21,
    cloud_disk_22 = 22,
    cloud_disk_23 = 23,
    screenshot = 24,
    text_input = 25,
    unused_26 = 26,
    mini_mode = 27,
    unused_28 = 28,
    close_window = 29,
    speaking_state = 30,
    eraser = 31,
    image = 32,
    document = 33,
    quit_single_mode = 34,
    save = 35,
    delete_widget = 36,
    favorite = 37,
    pen = 38,
    single_eraser = 39,
    start_meeting = 40,
    normal_mode = 41,
    share = 42,
    cloud_disk = 43,
    meeting_minutes = 44,
    theme = 45,
};

constexpr int kFirstButtonType = 1;
constexpr int kLastButtonType = 45;

// Every text label on a bar is one of these kinds.
enum class LabelType : int {
    page_counter = 1,
    navi_total_pages = 2,
    navi_page_number = 3,
    permission_request_tip = 4,
    permission_presenter_tip = 5,
    file_name = 6,
};

}  // namespace mardusk::velorin::widget
