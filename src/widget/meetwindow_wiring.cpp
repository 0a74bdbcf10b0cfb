// How the meeting window follows the services around it.
#include "widget/meetwindow.h"

#include "app/app_identity.h"
#include "model/room.h"
#include "model/user.h"
#include "service/mediaboardsvc.h"
#include "service/meetingsvc.h"
#include "util/file_names.h"
#include "util/file_writes.h"
#include "util/logger.h"
#include "util/readable_text.h"
#include "widget/commandbar.h"
#include "widget/meetleftboard.h"
#include "widget/meetpresenterinfo.h"
#include "widget/native_layer.h"
#include "widget/participantbar.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

namespace mardusk::velorin::widget {

namespace {

// Blocks until the user has dismissed the box, so code after a call can count on the text having
// been shown.
void tell(const QString& text) {
    QMessageBox box;
    box.setWindowTitle(QString(app::kAppTitle));
    box.setText(util::readable_text(text, "notice text"));
    box.exec();
}

}  // namespace

void MeetWindow::connect_services() {
    // Queued, so a status change is applied after the code that emitted it has finished. The
    // argument is copied into the event queue, which needs windowStatus to be known to Qt's
    // meta-type system.
    connect(this, SIGNAL(send_wind_status_changed(windowStatus)), this,
            SLOT(windowStatusChanged(windowStatus)), Qt::QueuedConnection);
    connect(this, &MeetWindow::send_update_user_head, this, &MeetWindow::windowUserHeadUpdate,
            Qt::QueuedConnection);
    connect(m_meeting, &service::meetingsvc::on_permission_mode, this,
            &MeetWindow::user_perm_mode_changed);
    connect(m_meeting, &service::meetingsvc::on_user_role_changed, this,
            &MeetWindow::user_role_changed);
    // Not queued: toggle_video() runs user_open_Camera() inside its emit.
    connect(this, &MeetWindow::send_user_video_btn_clicked, this, &MeetWindow::user_open_Camera);
    connect(m_media, &service::mediaboardsvc::on_user_online_status_changed, this,
            &MeetWindow::handle_user_online);
    connect(m_media, &service::mediaboardsvc::on_join_room, this, &MeetWindow::setMeetWindow);
    connect(m_media, &service::mediaboardsvc::microphone_changed, this,
            &MeetWindow::show_microphone, Qt::QueuedConnection);
    connect(this, &MeetWindow::on_request_for_presenter_failed, this,
            &MeetWindow::show_speaking_failure, Qt::QueuedConnection);
    connect(
        m_board, &service::whiteboardsvc::on_page_number_changed, this,
        [this] {
            m_logger->debug(QStringLiteral("whiteboardsvc::on_page_number_changed"));
            on_update_navibar_label();
        },
        Qt::QueuedConnection);
    connect(m_board, &service::whiteboardsvc::on_enter_single_view_mode, this,
            &MeetWindow::on_enter_single_mode);
    connect(
        m_board, &service::whiteboardsvc::on_leave_single_view_mode, this,
        [this] { leave_single_mode(false); }, Qt::QueuedConnection);
    connect(m_board, &service::whiteboardsvc::on_filepath_ready, this,
            &MeetWindow::on_recv_filepath_save, Qt::QueuedConnection);
    connect(m_board, &service::whiteboardsvc::insert_refused, this, &MeetWindow::refuse);
    connect(this, &MeetWindow::send_head_status_changed, this, &MeetWindow::userHeadStatus,
            Qt::QueuedConnection);
    connect(&m_requestTimer, &QTimer::timeout, this, &MeetWindow::on_request_timeout);
    connect_board_tools();
}

// Runs on each on_join_room signal, so whatever it sets up must bear being set up again. The room
// and the user list have to be in place by then, as the first status is worked out from them.
void MeetWindow::setMeetWindow() {
    m_savedPosition = board_window()->pos();
    if (m_media->current_room()->support_live_stream()) m_liveStreamEnabled = true;
    const auto self = m_media->self_user();
    // The host is tested before the permission mode, so a host starts as status_host even in a
    // room where the others start as status_listener.
    if (self && self->is_host())
        emit send_wind_status_changed(status_host);
    else if (m_media->current_room()->permission_mode())
        emit send_wind_status_changed(status_listener);
    else
        emit send_wind_status_changed(status_member);
    on_update_navibar_label();
    for (CommandBar* bar : dispatched_bars())
        bar->set_button_handler(
            [this](ButtonType type, bool open) { on_command_clicked(type, open); });
    close_brush_menu_on_canvas_input();
    auto* host = native_layer::instance();
    // native_layer is a single object that outlives the window, and this method can run more than
    // once for one window. Without UniqueConnection a second join would show each notice twice. Qt
    // supports that flag for member functions but not for lambdas, so these targets must stay
    // methods.
    connect(host, &native_layer::on_video_render_error, this, &MeetWindow::show_video_render_error,
            Qt::UniqueConnection);
    connect(host, &native_layer::on_network_disconnect_error, this,
            &MeetWindow::show_network_disconnect_error, Qt::UniqueConnection);
    connect(host, &native_layer::on_video_window_minimize, this,
            &MeetWindow::show_video_window_minimized, Qt::UniqueConnection);
}

// Hands over the complete user list, where handle_user_online() adds a single user.
void MeetWindow::windowUserHeadUpdate() {
    m_leftBoard->participant_bar()->update_users(m_media->users());
}

// The minimized notice is closed first, so that two modal boxes do not stand over each other.
// tell() blocks, so the meeting is left after the user has read why.
void MeetWindow::end_visit_with(const QString& text) {
    if (m_noticeBox->isVisible()) m_noticeBox->close();
    tell(text);
    native_layer::instance()->leave_mediaboard();
}

void MeetWindow::show_video_render_error() {
    end_visit_with(QStringLiteral("视频解码失败，需要离开会议重新进入"));
}

void MeetWindow::show_network_disconnect_error() {
    end_visit_with(QStringLiteral("webrtc 网络断连，需要离开会议重新进入"));
}

void MeetWindow::show_video_window_minimized() {
    m_noticeBox->setText(QStringLiteral("窗口最小化，没有窗口视频"));
    m_noticeBox->exec();
}

// The count is read even while no page is shown. On page 3 of 12 the counter gets 3 and 12; while
// the board waits for its page it gets 0 and 12.
void MeetWindow::on_update_navibar_label() {
    // No page number while the board waits for its page: the status holds only its defaults.
    m_currentPage = m_board->page_shown() ? m_board->current_page() : 0;
    m_pageCount = m_board->page_count();
    m_logger->debug(QStringLiteral("on_update_navibar_label  cur_page = %1  total_page  = %2 ")
                        .arg(m_currentPage)
                        .arg(m_pageCount));
    show_page_counter();
}

// Turning the mode off makes everyone a plain member, the host included. Turning it on leaves a
// host or presenter as they are, popups too, and makes the local user a listener, also when the
// self user is not known yet.
void MeetWindow::user_perm_mode_changed(bool enabled) {
    if (!enabled) {
        close_popups();
        emit send_wind_status_changed(status_member);
        return;
    }
    const auto self = m_media->self_user();
    if (self && (self->is_host() || self->is_presenter())) return;
    close_popups();
    emit send_wind_status_changed(status_listener);
}

// The role is a set of bits. For another user just the presenter bit matters, and it changes the
// name on the presenter label. For the local user the role decides the window status, by different
// rules for a host and for the rest.
void MeetWindow::user_role_changed(QString userid, int role) {
    const auto self = m_media->self_user();
    const bool presenter = (role & model::role_presenter) != 0;
    if (!self || self->account_id() != userid) {
        if (!presenter) return;
        // The nickname comes from the user list; a presenter who is not in it leaves the label as
        // it was.
        for (const auto& user : m_media->users()) {
            if (user->account_id() != userid) continue;
            m_presenterInfo->label_bar()
                ->find_label(LabelType::permission_presenter_tip)
                ->setText(tr("权限控制已开启,当前主讲人:%1").arg(user->nickname()));
            return;
        }
        return;
    }
    if (!self->is_host()) {
        // A role has come in, so the wait for an answer ends here and on_request_timeout() does
        // not run for it.
        m_requestTimer.stop();
        // The status is delivered through a queued connection, so windowStatusChanged() runs after
        // close_popups() although the emit stands first.
        emit send_wind_status_changed(presenter ? status_presenter : status_listener);
        close_popups();
        return;
    }
    // Without permission mode there is no presenter to tell apart, so a host's role change leaves
    // the status alone.
    if (!m_media->current_room()->permission_mode()) return;
    // The server marks a host who handed the presentation on with bit 2.
    constexpr int kHandedOver = 2;
    // The presenter bit wins over the handed-over bit. A host role with neither bit gives
    // status_presenter; with bit 2 and no presenter bit it gives status_host_not_presenter.
    const bool handed_over = (role & model::role_host) && (role & kHandedOver);
    emit send_wind_status_changed(presenter || !handed_over ? status_presenter
                                                            : status_host_not_presenter);
    close_popups();
}

// Going offline is not handled here, and a user id the room does not know is passed over.
void MeetWindow::handle_user_online(const QString& userId, bool online) {
    if (!online) return;
    const auto user = m_media->current_room()->find_user(userId);
    if (user) m_leftBoard->participant_bar()->add_user(user);
}

void MeetWindow::userHeadStatus(QString user, int code, QString) {
    // The last code of each user is kept so that a repeated status is logged once; the participant
    // bar is updated every time regardless.
    const auto known = m_headStatus.find(user);
    if (known == m_headStatus.end() || known->second != code) {
        m_logger->debug(QStringLiteral("participant %1 status %2").arg(user).arg(code));
        m_headStatus[user] = code;
    }
    m_leftBoard->participant_bar()->update_head_status(user, code);
}

// Offers to save a file that already lies at filepath under a name the user picks. An empty path
// means there is no file to copy, and the user is told so.
void MeetWindow::on_recv_filepath_save(QString filepath, QString, QString filename) {
    qDebug() << filepath << "\n" << filename;
    if (filepath.isEmpty()) {
        tell(QStringLiteral("当前文件不可用，请稍候重试。"));
        return;
    }
    const QString suffix = QFileInfo(filepath).suffix();
    // The name comes from filename but the suffix from filepath. For filename "report.v2.pdf" and
    // a path ending in ".pdf", baseName() stops at the first dot, so "report" and ".pdf" go into
    // the proposal. With no documents folder known, value(0) is an empty string rather than an
    // error.
    const QString proposed =
        QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0) +
        QDir::separator() +
        util::bounded_file_name(QFileInfo(filename).baseName(), QStringLiteral(".") + suffix);
    const QString answer = m_chooseSaveFile(this, QStringLiteral("保存文件"), proposed);
    if (answer.isEmpty()) return;
    // A name typed without a suffix gets the source's: "plan" becomes "plan.pdf", while "plan.txt"
    // stays as typed.
    const QString target =
        QFileInfo(answer).suffix().isEmpty() ? answer + QStringLiteral(".") + suffix : answer;
    // The test is made on target, not on answer, because the added suffix can lead to a file other
    // than the one picked.
    if (QFile::exists(target)) {
        QMessageBox box(QMessageBox::Warning, QString(app::kAppTitle),
                        QStringLiteral("目标文件已存在，是否替换?"));
        QPushButton* replace = box.addButton(QStringLiteral("替换"), QMessageBox::YesRole);
        box.addButton(QStringLiteral("不替换"), QMessageBox::NoRole);
        box.exec();
        // Anything but the replace button, closing the box included, keeps the existing file.
        if (box.clickedButton() != replace) return;
    }
    // The user's file stays as it was until the copy beside it is complete.
    if (!util::copy_file_atomically(filepath, target)) tell(QStringLiteral("保存文件失败."));
}

}  // namespace mardusk::velorin::widget
