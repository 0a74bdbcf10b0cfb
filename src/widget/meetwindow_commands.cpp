// What each button of the meeting window's bars does.
#include "widget/meetwindow.h"

#include "app/app_identity.h"
#include "menu/operate_permission.h"
#include "model/room.h"
#include "model/user.h"
#include "service/board_engine.h"
#include "service/mediaboardsvc.h"
#include "service/meetingsvc.h"
#include "util/bound.h"
#include "util/file_dialog_folder.h"
#include "util/logger.h"
#include "widget/commandbar.h"
#include "widget/local_picture.h"
#include "widget/meetauthoribar.h"
#include "widget/meetleftboard.h"
#include "widget/meetpresenterinfo.h"
#include "widget/meettoolbar.h"
#include "widget/participantbar.h"
#include "widget/screenshot_backdrop.h"
#include "widget/vlmeettipswnd.h"

#include <QDebug>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <map>

namespace mardusk::velorin::widget {

namespace {

const char* const kPresenterOnly = "当前处于权限控制模式下，只有主讲人可以操作";
// The new-page refusal has always been written with an ASCII comma.
const char* const kPresenterOnlyAscii = "当前处于权限控制模式下,只有主讲人可以操作";
const char* const kNoOperation = "当前处于权限控制模式下，您无法操作";
const char* const kPermissionOnText = "开启权限成功! 你可以点击头像，设置主讲人！";

// Actions the engine lists for the widget shown alone.
constexpr int kActionSave = 5;
constexpr int kActionDelete = 11;
// The engine's save command.
constexpr int kSaveCommand = 5;
// Picking a document or a picture.
constexpr int kPickDocument = 1;
constexpr int kPickImage = 2;

}  // namespace

// A button kind's action; a guarded one is refused outside the presenter's rights.
struct MeetWindow::Command {
    // Null means on_command_clicked runs the action without a rights check. It does not mean
    // everyone may act: pick_file and delete_selected test can_operate() themselves and show their
    // own refusal.
    const char* refusal;
    // The window comes in as an argument instead of being captured, so one table can serve any
    // MeetWindow. The bool is the open state passed on from the click; many actions ignore it and
    // read the button's checked state instead.
    std::function<void(MeetWindow&, bool)> action;
};

// The table is a function-local static, built on the first call and unchanged afterwards, so
// references to its entries stay valid for as long as the program runs. A new button kind needs an
// entry here, otherwise its click is only logged.
const std::map<ButtonType, MeetWindow::Command>& MeetWindow::commands() {
    using T = ButtonType;
    static const std::map<ButtonType, Command> table = {
        {T::mic,
         {nullptr,
          [](MeetWindow& w, bool open) {
              if (open)
                  w.m_conference->unmute_local_audio();
              else
                  w.m_conference->mute_local_audio();
          }}},
        {T::video, {nullptr, [](MeetWindow& w, bool) { w.toggle_video(); }}},
        {T::mute_audio,
         {nullptr, [](MeetWindow& w, bool open) { w.m_conference->set_video_enabled(open); }}},
        {T::permission,
         {nullptr,
          [](MeetWindow& w, bool) {
              // The button's own checked state decides, not the bool argument. Switching on also
              // checks the presenter panel's switch; switching off from here leaves that switch as
              // it is.
              const bool on = w.button(w.m_mainToolBar->left_bar(), T::permission)->isChecked();
              if (on)
                  w.button(w.m_presenterInfo->switch_bar(), T::permission_bar)->setChecked(true);
              w.switch_permission(on);
          }}},
        {T::permission_bar,
         {nullptr,
          [](MeetWindow& w, bool) {
              const bool on =
                  w.button(w.m_presenterInfo->switch_bar(), T::permission_bar)->isChecked();
              // The reverse of the tool bar's entry: switching off here unchecks the tool bar's
              // button, while switching on leaves it alone.
              if (!on) w.button(w.m_mainToolBar->left_bar(), T::permission)->setChecked(false);
              w.switch_permission(on);
          }}},
        {T::pen_menu,
         {nullptr,
          [](MeetWindow& w, bool) {
              // The pen is selected on each click, even on the one that hides the menu again. The
              // toggle works because on_command_clicked does not close the menu for this button;
              // if it did, the menu would already be hidden here and each click would reopen it.
              w.use_pen(w.button(w.m_mainToolBar->middle_bar(), T::pen_menu),
                        w.button(w.m_mainToolBar->middle_bar(), T::eraser));
              w.toggle_brush_menu();
          }}},
        {T::pen, {nullptr, [](MeetWindow& w, bool) { w.show_brush_menu_in_single_view(); }}},
        {T::eraser,
         {nullptr,
          [](MeetWindow& w, bool) {
              // set_eraser takes the eraser first, while use_pen takes the pen first. Both
              // parameters have the same type, so the compiler does not notice a swap.
              w.set_eraser(w.button(w.m_mainToolBar->middle_bar(), T::eraser),
                           w.button(w.m_mainToolBar->middle_bar(), T::pen_menu));
          }}},
        {T::single_eraser,
         {nullptr,
          [](MeetWindow& w, bool) {
              w.set_eraser(w.button(w.m_singleViewToolBar->middle_bar(), T::single_eraser),
                           w.button(w.m_singleViewToolBar->middle_bar(), T::pen));
          }}},
        {T::speaking, {nullptr, [](MeetWindow& w, bool) { w.speak_or_resign(); }}},
        {T::speaking_state, {nullptr, [](MeetWindow& w, bool) { w.speak_or_resign(); }}},
        {T::page_prev, {kPresenterOnly, [](MeetWindow& w, bool) { w.m_board->goto_prev_page(); }}},
        {T::page_next, {kPresenterOnly, [](MeetWindow& w, bool) { w.m_board->goto_next_page(); }}},
        {T::page_new, {kPresenterOnlyAscii, [](MeetWindow& w, bool) { w.m_board->new_page(); }}},
        {T::page_navigator, {kPresenterOnly, [](MeetWindow& w, bool) { w.open_navigator(); }}},
        {T::text_input, {nullptr, [](MeetWindow& w, bool) { w.open_text_input(); }}},
        {T::image, {nullptr, [](MeetWindow& w, bool) { w.pick_image(); }}},
        {T::document, {nullptr, [](MeetWindow& w, bool) { w.pick_document(); }}},
        {T::mini_mode, {nullptr, [](MeetWindow& w, bool) { w.enter_mini_mode_from_button(); }}},
        {T::screenshot, {kPresenterOnly, [](MeetWindow& w, bool) { w.hide_for_screenshot(); }}},
        {T::quit_single_mode, {nullptr, [](MeetWindow& w, bool) { w.leave_single_mode(false); }}},
        {T::cloud_list, {nullptr, [](MeetWindow& w, bool) { w.list_cloud_files(); }}},
        {T::cloud_disk, {nullptr, [](MeetWindow& w, bool open) { w.toggle_cloud_disk(open); }}},
        {T::meeting_minutes, {nullptr, [](MeetWindow& w, bool open) { w.toggle_minutes(open); }}},
        {T::delete_widget, {nullptr, [](MeetWindow& w, bool) { w.delete_selected(); }}},
        {T::favorite, {nullptr, [](MeetWindow& w, bool) { w.favorite(); }}},
        {T::start_meeting,
         {nullptr, [](MeetWindow& w, bool) { emit w.on_entering_meetingview(); }}},
        {T::add_member, {nullptr, [](MeetWindow& w, bool) { w.show_invitation(); }}},
        {T::share, {nullptr, [](MeetWindow& w, bool) { w.show_sharing(); }}},
        {T::theme, {nullptr, [](MeetWindow& w, bool) { w.show_themes(); }}},
    };
    return table;
}

// Clicks are handled in a fixed order: look up the kind, close the brush menu, check the rights,
// run the action. A kind without an entry returns before the menu is touched, and a refused click
// has already closed it.
void MeetWindow::on_command_clicked(ButtonType _type, bool _isOpen) {
    const auto found = commands().find(_type);
    if (found == commands().end()) {
        // Panels and tools that other parts of the program provide.
        m_logger->debug(
            QStringLiteral("button %1 has no action here").arg(static_cast<int>(_type)));
        return;
    }
    const Command& command = found->second;
    // The pen's menu stays open for its own buttons only: any other tool, panel or dialog
    // takes its place.
    if (_type != ButtonType::pen_menu && _type != ButtonType::pen) on_close_popup_menus();
    // The rights are asked for at click time, so a change of presenter or permission mode counts
    // from the next click on.
    if (command.refusal && !can_operate()) {
        refuse(QString::fromUtf8(command.refusal));
        return;
    }
    command.action(*this, _isOpen);
}

// Outside permission mode everyone may operate. In permission mode only the presenter may, and an
// unknown own user counts as not being the presenter. There must be a current room when this is
// called.
bool MeetWindow::can_operate() const {
    if (!m_media->current_room()->permission_mode()) return true;
    const auto self = m_media->self_user();
    return self && self->is_presenter();
}

void MeetWindow::refuse(const QString& text) {
    show_refusal_tip(this, text);
}

// Switching off sends the request and is done. Switching on waits for the reply, because the tip
// that follows only makes sense once the mode is really on.
void MeetWindow::switch_permission(bool on) {
    if (!on) {
        m_meeting->switch_permission_off();
        return;
    }
    m_meeting->switch_permission_on(util::bound(this, [this](const QJsonObject& reply) {
        const auto self = m_media->self_user();
        // The tip is for the host alone, since it explains how to appoint a presenter. The user is
        // looked up when the reply comes, not when the request was sent.
        if (!util::reply_succeeded(reply) || !self || !self->is_host()) return;
        // The tip asks to click an avatar: only while one shows.
        if (!m_leftBoard->participant_bar()->shows_anyone_but(self->account_id())) return;
        // Created on first need and reused afterwards. The position is worked out again each time,
        // because the board window may have moved since the tip was last shown.
        if (!m_permissionTip)
            m_permissionTip = new VLMeetTipsWnd(this, QString::fromUtf8(kPermissionOnText));
        m_permissionTip->show();
        m_permissionTip->move(board_window()->pos() + kPermissionTipOffset);
    }));
}

void MeetWindow::use_pen(CommandWidget* pen, CommandWidget* eraser) {
    pen->setChecked(true);
    eraser->setChecked(false);
    m_board->set_edit_mode(service::whiteboardsvc::kInkEditMode);
}

// Expects the click to have updated the eraser's checked state already. Checked means erase,
// uncheck the pen and close its menu; unchecked goes back to ink, without checking the pen button.
void MeetWindow::set_eraser(CommandWidget* eraser, CommandWidget* pen) {
    if (eraser->isChecked()) {
        m_board->set_edit_mode(service::whiteboardsvc::kEraserEditMode);
        pen->setChecked(false);
        on_close_popup_menus();
    } else {
        m_board->set_edit_mode(service::whiteboardsvc::kInkEditMode);
    }
}

void MeetWindow::enter_mini_mode_from_button() {
    // Stored before the signal, because a directly connected slot runs inside the emit and may
    // already move or hide the window.
    m_savedPosition = board_window()->pos();
    emit send_wind_status_changed(status_mini);
}

void MeetWindow::favorite() {
    qDebug() << "save ";
    // The command goes out only if the engine listed saving for the widget shown; otherwise the
    // click does nothing.
    if (std::find(m_barActions.begin(), m_barActions.end(), kActionSave) != m_barActions.end())
        m_board->engine()->sendUICommand(kSaveCommand, "");
}

void MeetWindow::pick_document() {
    pick_file(kPickDocument);
}

void MeetWindow::pick_image() {
    pick_file(kPickImage);
}

void MeetWindow::pick_file(int kind) {
    if (!can_operate()) {
        refuse(QString::fromUtf8(kPresenterOnly));
        return;
    }
    // Only the document kind lies below kPickImage (1 < 2), so it gets the document filter and the
    // image kind gets the picture filter.
    const QString filter =
        kind < kPickImage ? QStringLiteral("文档 (*.pdf *.doc *.docx *.xls *.xlsx *.ppt *.pptx)")
                          : QStringLiteral("图片 (*.png *.bmp *.jpg *.jpeg)");
    const QString path =
        m_chooseFile(this, QStringLiteral("打开文件"), util::open_dialog_folder(), filter);
    // An empty path means the dialog was cancelled: nothing is remembered or inserted.
    if (path.isEmpty()) return;
    util::remember_picked_file(path);
    if (kind == kPickImage) {
        insert_local_picture(m_board, path);
        return;
    }
    // The document is inserted while the log text is being built. Dropping this line, or making it
    // conditional on a log level, would also drop the insertion.
    m_logger->info(QStringLiteral("resourceId:") + insert_local_document(m_board, path));
}

void MeetWindow::delete_selected() {
    if (!can_operate()) {
        refuse(QString::fromUtf8(kNoOperation));
        return;
    }
    if (std::find(m_barActions.begin(), m_barActions.end(), kActionDelete) == m_barActions.end())
        return;
    QMessageBox box(QMessageBox::NoIcon, QString(app::kAppTitle), QStringLiteral("确定删除?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    // Only the captions change. The buttons keep their standard roles, so exec() still returns Yes
    // or No, and closing the box counts as No.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("确定"));
    box.button(QMessageBox::No)->setText(QStringLiteral("取消"));
    if (box.exec() != QMessageBox::Yes) return;
    // Runs only after the rights check, the engine's action list and the user's confirmation have
    // all passed. Single mode is left afterwards, as the widget it showed is gone.
    m_board->remove_widget();
    leave_single_mode(false);
}

void MeetWindow::speak_or_resign() {
    const auto self = m_media->self_user();
    if (self && self->is_presenter())
        resign_speaker();
    else
        request_speaker();
}

// The waiting state is set up before the request goes out, so a failure finds it complete and can
// undo it. The disabled button prevents a second request from there meanwhile. A successful reply
// changes nothing here; only a failed one emits a signal.
void MeetWindow::request_speaker() {
    m_requestTimer.start();
    show_speaking_look(true);
    button(m_authoriBar->speaking_bar(), ButtonType::speaking_state)->setEnabled(false);
    m_meeting->request_meeting_speaker(util::bound(this, [this](const QJsonObject& reply) {
        if (!util::reply_succeeded(reply)) emit on_request_for_presenter_failed();
    }));
}

void MeetWindow::show_speaking_failure() {
    // The three steps of request_speaker are undone before the message box opens. exec() runs its
    // own event loop, so a timer still running could fire while the box is up.
    m_requestTimer.stop();
    show_speaking_look(false);
    button(m_authoriBar->speaking_bar(), ButtonType::speaking_state)->setEnabled(true);
    QMessageBox box;
    box.setWindowTitle(QString(app::kAppTitle));
    box.setText(QStringLiteral("申请发言失败."));
    box.exec();
}

void MeetWindow::on_request_timeout() {
    reset_speaking_state();
}

// The look is reset at once, without waiting for an answer to the resignation.
void MeetWindow::resign_speaker() {
    m_meeting->resign_speaker();
    reset_speaking_state();
}

// Covers the side panels and the chat only; the brush menu is closed by on_close_popup_menus.
void MeetWindow::close_popups() {
    close_side_panels();
    close_chat();
}

// The delayed call is tied to the board window: if that is destroyed before the delay ends, Qt
// drops the call. The window stays hidden until on_end_screenshot shows it again.
void MeetWindow::hide_for_screenshot() {
    QWidget* board = board_window();
    board->hide();
    // The window manager needs a moment to take the window off the screen before it is frozen.
    QTimer::singleShot(kScreenshotDelayMs, board, [this] { start_screenshot(); });
}

void MeetWindow::start_screenshot() {
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        auto* backdrop =
            new screenshot_backdrop(screen, geometry, screen->devicePixelRatio(), nullptr, m_board);
        // Each screen gets its own backdrop, and the end signal of any one of them closes them
        // all.
        connect(backdrop, &screenshot_backdrop::end_screenshot, this,
                &MeetWindow::on_end_screenshot);
        backdrop->show();
        // Screen geometry is in desktop coordinates: a screen to the right of one 1920 wide starts
        // at x = 1920, so its backdrop must be moved there to cover it.
        backdrop->move(geometry.topLeft());
        m_backdrops.emplace_back(backdrop);
    }
}

void MeetWindow::on_end_screenshot() {
    // The QPointers turn null when a backdrop is destroyed, so one that is already gone is
    // skipped.
    for (const QPointer<screenshot_backdrop>& backdrop : m_backdrops)
        if (backdrop) backdrop->close();
    m_backdrops.clear();
    // Shown last, after the backdrops have been told to close.
    board_window()->show();
}

// Returns plain pointers without ownership, leaving out backdrops already destroyed. Use them at
// once and do not store them, since a backdrop may go away later.
std::vector<screenshot_backdrop*> MeetWindow::screenshot_backdrops() const {
    std::vector<screenshot_backdrop*> open;
    for (const QPointer<screenshot_backdrop>& backdrop : m_backdrops)
        if (backdrop) open.push_back(backdrop);
    return open;
}

}  // namespace mardusk::velorin::widget
