// What each button of the meeting window's bars does.
#include "widget/meetwindow.h"

#include "model/room.h"
#include "model/user.h"
#include "service/board_engine.h"
#include "service/mediaboardsvc.h"
#include "service/meetingsvc.h"
#include "util/bound.h"
#include "util/checksums.h"
#include "util/logger.h"
#include "widget/commandbar.h"
#include "widget/meetauthoribar.h"
#include "widget/meetleftboard.h"
#include "widget/meetpresenterinfo.h"
#include "widget/meettoolbar.h"
#include "widget/vlmeettipswnd.h"

#include <QDebug>
#include <QMessageBox>
#include <QUuid>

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
// Where a picked picture or document lands on the board.
const QRect kInsertRect(0, 0, 500, 350);
// Picking a document or a picture.
constexpr int kPickDocument = 1;
constexpr int kPickImage = 2;

}  // namespace

// A button kind's action; a guarded one is refused outside the presenter's rights.
struct MeetWindow::Command {
    const char* refusal;
    std::function<void(MeetWindow&, bool)> action;
};

const std::map<ButtonType, MeetWindow::Command>& MeetWindow::commands() {
    using T = ButtonType;
    static const std::map<ButtonType, Command> table = {
        {T::mic,
         {nullptr,
          [](MeetWindow& w, bool open) {
              w.conference_unavailable(open ? "unmute_local_audio" : "mute_local_audio");
          }}},
        {T::video, {nullptr, [](MeetWindow& w, bool) { w.toggle_video(); }}},
        {T::mute_audio,
         {nullptr, [](MeetWindow& w, bool) { w.conference_unavailable("set_video_enabled"); }}},
        {T::permission,
         {nullptr,
          [](MeetWindow& w, bool) {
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
              if (!on) w.button(w.m_mainToolBar->left_bar(), T::permission)->setChecked(false);
              w.switch_permission(on);
          }}},
        {T::pen_menu,
         {nullptr,
          [](MeetWindow& w, bool) {
              w.use_pen(w.button(w.m_mainToolBar->middle_bar(), T::pen_menu),
                        w.button(w.m_mainToolBar->middle_bar(), T::eraser));
          }}},
        {T::pen,
         {nullptr,
          [](MeetWindow& w, bool) {
              w.use_pen(w.button(w.m_singleViewToolBar->middle_bar(), T::pen),
                        w.button(w.m_singleViewToolBar->middle_bar(), T::single_eraser));
          }}},
        {T::eraser,
         {nullptr,
          [](MeetWindow& w, bool) {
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
        {T::image, {nullptr, [](MeetWindow& w, bool) { w.pick_image(); }}},
        {T::document, {nullptr, [](MeetWindow& w, bool) { w.pick_document(); }}},
        {T::mini_mode, {nullptr, [](MeetWindow& w, bool) { w.enter_mini_mode_from_button(); }}},
        {T::quit_single_mode, {nullptr, [](MeetWindow& w, bool) { w.leave_single_mode(false); }}},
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

void MeetWindow::on_command_clicked(ButtonType _type, bool _isOpen) {
    const auto found = commands().find(_type);
    if (found == commands().end()) {
        // Panels and tools that other parts of the program provide.
        m_logger->debug(
            QStringLiteral("button %1 has no action here").arg(static_cast<int>(_type)));
        return;
    }
    const Command& command = found->second;
    if (command.refusal && !can_operate()) {
        refuse(QString::fromUtf8(command.refusal));
        return;
    }
    command.action(*this, _isOpen);
}

bool MeetWindow::can_operate() const {
    if (!m_media->current_room()->permission_mode()) return true;
    const auto self = m_media->self_user();
    return self && self->is_presenter();
}

void MeetWindow::refuse(const QString& text) {
    auto* tip = new VLMeetTipsWnd(this, text);
    tip->show();
}

void MeetWindow::conference_unavailable(const char* call) const {
    m_logger->debug(
        QStringLiteral("conference call %1: no conference").arg(QString::fromUtf8(call)));
}

void MeetWindow::toggle_video() {
    // The conference decides whether a source is open; without it nothing changes.
    conference_unavailable("has_video_source");
}

void MeetWindow::user_open_Camera(bool) {
    conference_unavailable("get_camera_list");
}

void MeetWindow::on_set_video_enabel() {
    button(m_leftBoard->command_bar(), ButtonType::video)->setEnabled(true);
}

void MeetWindow::switch_permission(bool on) {
    if (!on) {
        m_meeting->switch_permission_off();
        return;
    }
    m_meeting->switch_permission_on(util::bound(this, [this](const QJsonObject& reply) {
        const auto self = m_media->self_user();
        if (!util::reply_succeeded(reply) || !self || !self->is_host()) return;
        if (!m_permissionTip)
            m_permissionTip = new VLMeetTipsWnd(this, QString::fromUtf8(kPermissionOnText));
        m_permissionTip->show();
        m_permissionTip->move(board_window()->pos() + kPermissionTipOffset);
    }));
}

void MeetWindow::use_pen(CommandWidget* pen, CommandWidget* eraser) {
    pen->setChecked(true);
    eraser->setChecked(false);
    m_board->set_edit_mode(0);
}

void MeetWindow::set_eraser(CommandWidget* eraser, CommandWidget* pen) {
    if (eraser->isChecked()) {
        m_board->set_edit_mode(1);
        pen->setChecked(false);
    } else {
        m_board->set_edit_mode(0);
    }
}

void MeetWindow::enter_mini_mode_from_button() {
    m_savedPosition = board_window()->pos();
    emit send_wind_status_changed(status_mini);
}

void MeetWindow::favorite() {
    qDebug() << "save ";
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
    const QString filter =
        kind < kPickImage ? QStringLiteral("文档 (*.pdf *.doc *.docx *.xls *.xlsx *.ppt *.pptx)")
                          : QStringLiteral("图片 (*.png *.bmp *.jpg *.jpeg)");
    const QString path =
        m_chooseFile(this, QStringLiteral("打开文件"), QStringLiteral("/"), filter);
    if (path.isEmpty()) return;
    const QString resourceId = QUuid::createUuid().toString().mid(1, 36);
    if (kind == kPickDocument) m_logger->info(QStringLiteral("resourceId:") + resourceId);
    QByteArray md5;
    try {
        md5 = util::file_md5_hex(path);
    } catch (const char* reason) {
        m_logger->info(QStringLiteral("not inserted, %1: %2").arg(QString::fromUtf8(reason), path));
        return;
    }
    m_board->insert_image(resourceId, QString::fromLatin1(md5), path, kInsertRect);
}

void MeetWindow::delete_selected() {
    if (!can_operate()) {
        refuse(QString::fromUtf8(kNoOperation));
        return;
    }
    if (std::find(m_barActions.begin(), m_barActions.end(), kActionDelete) == m_barActions.end())
        return;
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("维洛"), QStringLiteral("确定删除?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("确定"));
    box.button(QMessageBox::No)->setText(QStringLiteral("取消"));
    if (box.exec() != QMessageBox::Yes) return;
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

void MeetWindow::request_speaker() {
    m_requestTimer.start();
    show_speaking_look(true);
    button(m_authoriBar->speaking_bar(), ButtonType::speaking_state)->setEnabled(false);
    m_meeting->request_meeting_speaker(util::bound(this, [this](const QJsonObject& reply) {
        if (!util::reply_succeeded(reply)) emit on_request_for_presenter_failed();
    }));
}

void MeetWindow::show_speaking_failure() {
    m_requestTimer.stop();
    show_speaking_look(false);
    button(m_authoriBar->speaking_bar(), ButtonType::speaking_state)->setEnabled(true);
    QMessageBox box;
    box.setWindowTitle(QStringLiteral("维洛"));
    box.setText(QStringLiteral("申请发言失败."));
    box.exec();
}

void MeetWindow::on_request_timeout() {
    reset_speaking_state();
}

void MeetWindow::resign_speaker() {
    m_meeting->resign_speaker();
    reset_speaking_state();
}

void MeetWindow::close_popups() {
    close_chat();
}

}  // namespace mardusk::velorin::widget
