/*
 * Turns a button type into the style sheet, tooltip and flags its button needs. looks() holds a
 * table keyed by type; create_button_info() finds the entry, has style_of() write it out as a Qt
 * style sheet and copies the rest into a ButtonInfo. The table keeps plain UTF-8 strings, which
 * become QString only when an info is created. The sheet is built anew on each call, while the
 * table is built once.
 */
#include "widget/button_info.h"

#include <map>
#include <vector>

namespace mardusk::velorin::widget {

namespace {

// One state rule: the selector after "QPushButton" and either a picture or a background colour.
struct StateRule {
    // A pseudo-state such as :hover, a dynamic property test such as [unread="true"], or both
    // joined.
    const char* selector;
    // When set, it wins and the background is not read; when null, the background must be given.
    const char* image;
    const char* background = nullptr;
};

// Table entries fill these fields by position, so a field added or moved here means changing the
// entries to match.
struct ButtonLook {
    // Width and height each serve as both minimum and maximum, so a layout cannot stretch or
    // squeeze the button.
    int width;
    int height;
    // A declared transparent background, or null; a text button's face.
    const char* background;
    // Null for a text button: it shows its tooltip in white, drawn by Qt, so that it reads at any
    // size and scale.
    const char* image;
    // Their order is kept in the style sheet: where two rules of equal weight match, Qt takes the
    // later one.
    std::vector<StateRule> states;
    // For a button without a picture this is also its caption.
    const char* tooltip;
    bool checkable;
};

// An alpha of 0 makes these three fully transparent; they differ only in the colour behind it.
constexpr const char* kDark = "rgba(0,0,0,0)";
constexpr const char* kLight = "rgba(255,255,255,0)";
constexpr const char* kCyan = "rgba(0,255,255,0)";

constexpr const char* kChecked = ":checked";
constexpr const char* kHover = ":hover";
constexpr const char* kPressed = ":pressed";
constexpr const char* kDisabled = ":disabled";
// Tests a dynamic property of the button. Qt does not restyle a widget when such a property
// changes, so whoever sets it must have the style evaluated again.
constexpr const char* kHighlighter = "[highlighter=true]";
// Two conditions outweigh one, so this beats plain :hover whatever their order in the list.
constexpr const char* kHoverHighlighter = ":hover[highlighter=true]";
constexpr const char* kCheckedHighlighter = ":checked[highlighter=true]";

// The permission switch in the permission bar is as wide as the one in the tool bar.
constexpr int kPermissionWidth = 125;
// A text button of two characters: as high as the icons beside it, its text as large as the
// bars' labels.
constexpr int kTextButtonWidth = 48;
// Halved for the corner radius in style_of(): 24 gives 12, which rounds the ends fully.
constexpr int kTextButtonHeight = 24;
// In pixels like the height, so text and button keep their proportion.
constexpr int kTextButtonFontPixels = 14;

// Built on the first call and shared afterwards. The reference and its entries stay valid until
// static objects are destroyed at exit, so callers may point into the table.
const std::map<ButtonType, ButtonLook>& looks() {
    using T = ButtonType;
    // An entry reads width, height, background, picture, states, tooltip, checkable. Keys must be
    // unique: of two entries for one type the map would keep one and silently drop the other.
    static const std::map<ButtonType, ButtonLook> table = {
        {T::mic,
         {30,
          30,
          nullptr,
          "cmd_mic_open.png",
          {{kChecked, "cmd_mic_close.png"}, {kDisabled, "mic_fb.png"}},
          "麦克风",
          true}},
        {T::video,
         {30,
          30,
          nullptr,
          "video_off.png",
          {{kChecked, "video_on.png"}, {kDisabled, "video_disabled.png"}},
          "视频",
          true}},
        {T::chat,
         {24,
          24,
          kDark,
          "chat.png",
          {{"[unread=\"false\"]", "chat.png"},
           {"[unread=\"true\"]", "chat_unread.png"},
           {kHover, "chat_checked.png"},
           {":hover[unread=\"true\"]", "chat_hover_unread.png"},
           {kChecked, "chat_checked.png"}},
          "聊天",
          true}},
        {T::mute_audio,
         {30,
          30,
          nullptr,
          "audio_open_blue.png",
          {{kDisabled, "audio_unusable.png"}, {kChecked, "audio_close_black.png"}},
          "静音/取消静音",
          true}},
        {T::permission,
         {kPermissionWidth,
          36,
          nullptr,
          "authority_close.png",
          {{kChecked, "authority_open.png"}},
          "开启权限",
          true}},
        {T::permission_bar,
         {kPermissionWidth,
          36,
          nullptr,
          "authority_close.png",
          {{kChecked, "authority_open.png"}},
          "开启权限",
          true}},
        {T::add_member,
         {24, 24, nullptr, "meeting_add.png", {{kHover, "meeting_add_s.png"}}, "添加人员", true}},
        {T::pen_menu,
         {24,
          24,
          nullptr,
          "tool_pen_black.png",
          {{kHover, "tool_pen_blue.png"},
           {kChecked, "tool_pen_blue.png"},
           {kHighlighter, "tool_highlighter.png"},
           {kHoverHighlighter, "tool_highlighter_selected.png"},
           {kCheckedHighlighter, "tool_highlighter_selected.png"}},
          "画笔",
          true}},
        {T::highlighter,
         {24,
          24,
          nullptr,
          "tool_highlighter.png",
          {{kHover, "tool_highlighter_selected.png"}, {kChecked, "tool_highlighter_selected.png"}},
          "荧光笔",
          true}},
        {T::speaking, {70, 30, kDark, "speaking_off.png", {}, "", true}},
        {T::page_prev,
         {18,
          18,
          kLight,
          "prev_black.png",
          {{kHover, "prev_blue.png"}, {kPressed, "prev_blue.png"}},
          "上一页",
          true}},
        {T::page_next,
         {18,
          18,
          kLight,
          "next_black.png",
          {{kHover, "next_blue.png"}, {kPressed, "next_blue.png"}},
          "下一页",
          true}},
        {T::page_new,
         {18,
          18,
          kLight,
          "tool_new_black.png",
          {{kHover, "tool_new_blue.png"}, {kPressed, "tool_new_blue.png"}},
          "新建页",
          true}},
        {T::page_navigator,
         {24,
          24,
          nullptr,
          "tool_navi_black.png",
          {{kHover, "tool_navi_blue.png"}, {kPressed, "tool_navi_blue.png"}},
          "导航页",
          true}},
        {T::navi_add_page, {13, 13, kDark, "naviwin_add_blue.png", {}, "新建页", true}},
        {T::navi_delete_page, {19, 19, kDark, "navi_page_del.png", {}, "删除页", true}},
        {T::navi_left, {28, 28, kDark, "navipage_left.png", {}, "向左", true}},
        {T::navi_right, {28, 28, kDark, "navipage_right.png", {}, "向右", true}},
        {T::navi_close, {28, 28, kDark, "navi_close.png", {}, "关闭", true}},
        {T::cloud_list, {24, 24, kDark, "save.png", {{kHover, "save_hover.png"}}, "收藏", true}},
        {T::screenshot,
         {24, 24, nullptr, "screenshot.png", {{kHover, "screenshot_hover.png"}}, "截屏", false}},
        {T::text_input,
         {21,
          21,
          nullptr,
          "tool_textinput.png",
          {{kHover, "tool_textinput_hover.png"}},
          "文字输入",
          false}},
        {T::mini_mode,
         {24,
          24,
          nullptr,
          "win_normal_to_minmode.png",
          {{kHover, "win_normal_to_minmode_hover.png"}},
          "迷你模式",
          false}},
        {T::close_window,
         {28,
          28,
          kCyan,
          "win_close_white.png",
          {{kChecked, "win_close_white.png"}, {kHover, nullptr, "rgb(255,0,0)"}},
          "关闭",
          true}},
        {T::speaking_state,
         {70,
          30,
          kLight,
          "speaking_on.png",
          {{"[isPresenter=\"false\"]", "speaking_on.png"},
           {"[isPresenter=\"true\"]", "speaking_off.png"}},
          "",
          true}},
        {T::eraser,
         {24,
          24,
          nullptr,
          "tool_eraser_black.png",
          {{kChecked, "tool_eraser_blue.png"}, {kHover, "tool_eraser_blue.png"}},
          "橡皮擦",
          true}},
        {T::image,
         {24, 24, nullptr, "tool_picblack.png", {{kHover, "tool_picblue.png"}}, "图片", true}},
        {T::document,
         {24,
          24,
          nullptr,
          "tool_file_gray.png",
          {{kChecked, "tool_file_blue.png"}, {kHover, "tool_file_blue.png"}},
          "文件",
          true}},
        {T::quit_single_mode,
         {kTextButtonWidth,
          kTextButtonHeight,
          "rgb(136,136,136)",
          nullptr,
          {{kHover, nullptr, "rgb(111,111,111)"}, {kPressed, nullptr, "rgb(90,90,90)"}},
          "退出",
          true}},
        {T::save, {36, 36, nullptr, "save.png", {{kHover, "save_hover.png"}}, "保存", true}},
        {T::delete_widget,
         {24, 24, nullptr, "delete.png", {{kHover, "delete_hover.png"}}, "删除", true}},
        {T::favorite, {24, 24, kDark, "save.png", {{kHover, "save_hover.png"}}, "收藏", true}},
        {T::pen,
         {24,
          24,
          nullptr,
          "tool_pen_black.png",
          {{kHover, "tool_pen_blue.png"},
           {kChecked, "tool_pen_blue.png"},
           {kHighlighter, "MarkPen.png"},
           {kHoverHighlighter, "MarkPenSelected.png"},
           {kCheckedHighlighter, "MarkPenSelected.png"}},
          "画笔",
          true}},
        {T::single_eraser,
         {24,
          24,
          nullptr,
          "tool_eraser_black.png",
          {{kChecked, "tool_eraser_blue.png"}, {kHover, "tool_eraser_blue.png"}},
          "橡皮擦",
          true}},
        {T::start_meeting,
         {95,
          30,
          nullptr,
          "start_meeting.png",
          {{kChecked, "start_meeting.png"}, {kHover, "start_meeting.png"}},
          "发起会议",
          true}},
        {T::normal_mode,
         {28,
          28,
          kCyan,
          "win_normal_to_min.png",
          {{kChecked, "win_normal_to_min.png"}, {kHover, nullptr, "rgba(43,43,44,80)"}},
          "普通模式",
          true}},
        {T::share,
         {24,
          24,
          nullptr,
          "tool_shared.png",
          {{kChecked, "tool_shared_blue.png"}, {kHover, "tool_shared_blue.png"}},
          "分享",
          true}},
        {T::cloud_disk,
         {24,
          24,
          kDark,
          "clouddisk.png",
          {{kHover, "clouddisk_checked.png"}, {kChecked, "clouddisk_checked.png"}},
          "云盘",
          true}},
        {T::meeting_minutes,
         {24,
          24,
          nullptr,
          "meeting_minutes.png",
          {{kHover, "meeting_minutes_checked.png"}, {kChecked, "meeting_minutes_checked.png"}},
          "会议纪要",
          true}},
        {T::theme,
         {24,
          24,
          nullptr,
          "theme.png",
          {{kHover, "theme_hover.png"}, {kChecked, "theme_hover.png"}},
          "设置白板背景颜色",
          false}},
    };
    return table;
}

// Needs a non-null name relative to the assets resource folder: chat.png becomes
// border-image:url(:/assets/chat.png); and Qt stretches such a picture to the button's size, so
// its own pixel size need not match.
QString image_rule(const char* image) {
    return QStringLiteral("border-image:url(:/assets/%1);").arg(QString::fromUtf8(image));
}

// Writes one base rule, then one rule per state. The 48 by 24 text button, for instance, gets a
// base rule with border-radius:12px, font-size:14px and background-color:rgb(136,136,136),
// followed by its :hover and :pressed rules.
QString style_of(const ButtonLook& look) {
    // arg() replaces each occurrence of the lowest-numbered marker, so the first call fills both
    // %1 places and the next both %2 places.
    QString style = QStringLiteral(
                        "QPushButton{min-width:%1px;max-width:%1px;min-height:%2px;"
                        "max-height:%2px;")
                        .arg(look.width)
                        .arg(look.height) +
                    (look.image ? image_rule(look.image)
                                : QStringLiteral("color:white;border:none;border-radius:%1px;"
                                                 "padding:0px;font-size:%2px;")
                                      .arg(look.height / 2)
                                      .arg(kTextButtonFontPixels));
    // A null background adds no declaration at all, which is not the same as declaring a
    // transparent one.
    if (look.background)
        style += QStringLiteral("background-color:%1;").arg(QString::fromUtf8(look.background));
    // The state rules are rules of their own, so the base rule must be closed before them.
    style += QLatin1Char('}');
    // Order decides ties: for the microphone :disabled comes after :checked, so a button that is
    // both shows the disabled picture.
    for (const StateRule& rule : look.states) {
        // A state changes just the picture or the background; the size still comes from the base
        // rule.
        const QString body =
            rule.image
                ? image_rule(rule.image)
                : QStringLiteral("background-color:%1;").arg(QString::fromUtf8(rule.background));
        // The two-argument arg() fills both markers in one pass, so a percent sign in the selector
        // or body is not taken for a marker. The save button gets
        // QPushButton:hover{border-image:url(:/assets/save_hover.png);} this way.
        style += QStringLiteral("QPushButton%1{%2}").arg(QString::fromUtf8(rule.selector), body);
    }
    return style;
}

}  // namespace

// The result is never null, so make_navi_button() can read it without a check.
std::shared_ptr<ButtonInfo> create_button_info(ButtonType type) {
    auto info = std::make_shared<ButtonInfo>();
    info->m_type = type;
    const auto found = looks().find(type);
    // A type without a table entry leaves here with only its type set; the other fields keep
    // ButtonInfo's own defaults.
    if (found == looks().end()) return info;
    const ButtonLook& look = found->second;
    info->m_style = style_of(look);
    info->m_tooltip = QString::fromUtf8(look.tooltip);
    // A picture button is given no text, since Qt would draw it over the picture.
    if (!look.image) info->m_text = info->m_tooltip;
    // Set only for types found in the table, after the early return above.
    info->m_enabled = true;
    // Flatness is not a table column: it belongs to this one type, and speaking_state does not
    // share it.
    info->m_flat = type == ButtonType::speaking;
    info->m_checkable = look.checkable;
    return info;
}

}  // namespace mardusk::velorin::widget
