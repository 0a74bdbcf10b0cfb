// The local user's video and microphone: the left board's video and microphone buttons, the
// source dialog and the board's live-video widget of the local account.
#include "widget/meetwindow.h"

#include "conference/conference_service.h"
#include "io/velorin_video_interface.h"
#include "service/board_engine.h"
#include "util/logger.h"
#include "widget/button_info.h"
#include "widget/commandbar.h"
#include "widget/commandwidget.h"
#include "widget/meetleftboard.h"
#include "widget/vlvideoinputselectview.h"

namespace mardusk::velorin::widget {

namespace {

// The engine's UI commands after the source dialog closes and after the video stops.
constexpr int kVideoDialogClosedCommand = 14;
constexpr int kVideoStoppedCommand = 15;

constexpr const char* kNoMicrophoneTip = "未检测到麦克风，其他人听不到你的声音";
constexpr const char* kSourceFailedTip = "无法打开所选的视频源";

}  // namespace

// Decides by the conference's state, not by the button's: an open source means off, otherwise at
// least one available source means on. With no source open and two available, m_videoOn becomes
// true before the user has picked one; on_video_source_changed() corrects it on cancel or failure.
// With none available nothing changes and no signal goes out.
void MeetWindow::toggle_video() {
    CommandWidget* video = button(m_leftBoard->command_bar(), ButtonType::video);
    if (m_conference->has_video_source()) {
        m_videoOn = false;
        video->setChecked(false);
    } else if (m_conference->get_video_source_count() > 0) {
        m_videoOn = true;
        video->setChecked(true);
    } else {
        return;
    }
    // Connected directly to user_open_Camera(), so when the source dialog opens, this emit returns
    // after the dialog has closed.
    emit send_user_video_btn_clicked(m_videoOn);
}

void MeetWindow::user_open_Camera(bool open) {
    if (!open) {
        // Closing is skipped when no source is open, but the engine still gets its stop command
        // below.
        if (m_conference->has_video_source()) {
            m_conference->close_video_source();
            VLIO::VelorinVideoInterface::stopLiveVideo(m_conference->get_local_account());
        }
        m_board->engine()->sendUICommand(kVideoStoppedCommand, "");
        return;
    }
    m_videoSelectView = new VLVideoInputSelectView(parentWidget());
    // Closed after every choice; one dialog per click must not pile up under the window.
    m_videoSelectView->setAttribute(Qt::WA_DeleteOnClose);
    for (const auto& camera : m_conference->get_camera_list())
        m_videoSelectView->addVideoSource(camera);
    // Connected before exec(), because the choice arrives while exec() is still running.
    connect(m_videoSelectView, &VLVideoInputSelectView::video_source_selected, this,
            &MeetWindow::on_video_source_changed);
    m_videoSelectView->setWindowSourceEnabled(true);
    m_videoSelectView->setDesktopSourceEnabled(true);
    m_videoSelectView->initUi();
    m_videoSelectView->fit_within(board_window()->size());
    // Blocks until the dialog closes; on_video_source_changed() closes it after a choice or a
    // cancel. The engine command follows in either case.
    m_videoSelectView->exec();
    m_board->engine()->sendUICommand(kVideoDialogClosedCommand, "");
}

void MeetWindow::on_video_source_changed(::velorin::conference::live_source source,
                                         bool is_cancel) {
    m_logger->debug(QStringLiteral("video source chosen, cancelled: %1").arg(is_cancel));
    if (is_cancel) {
        // toggle_video() had already switched to on; the flag and the button go back to whether a
        // source is really open.
        m_videoOn = m_conference->has_video_source();
        button(m_leftBoard->command_bar(), ButtonType::video)->setChecked(m_videoOn);
    } else {
        using ::velorin::conference::live_source;
        const bool shared = source.type == live_source::kScreen ||
                            source.type == live_source::kWindow ||
                            source.type == live_source::kCamera;
        // An empty name stands for nothing to start: either the source is of another type or the
        // account is empty. Both the source change and the live video are then skipped.
        const std::string name = shared ? m_conference->get_account() : std::string();
        if (!name.empty()) m_conference->source_changed(source);
        // source_changed() must come first: has_video_source() then tells whether the chosen
        // source opened, and the live widget starts only if it did.
        if (!name.empty() && m_conference->has_video_source()) {
            // The widget takes the source's size, fitted to the board's limits.
            VLIO::VelorinVideoInterface::startLiveVideo(name, 0, 0, source.width, source.height);
        } else if (!name.empty()) {
            m_videoOn = false;
            button(m_leftBoard->command_bar(), ButtonType::video)->setChecked(false);
            refuse(QString::fromUtf8(kSourceFailedTip));
        }
    }
    // Reached on every path, since this is what lets exec() in user_open_Camera() return.
    if (m_videoSelectView) m_videoSelectView->close();
}

void MeetWindow::show_microphone(bool available) {
    CommandWidget* mic = button(m_leftBoard->command_bar(), ButtonType::mic);
    // Disabled, the button shows the crossed-out microphone.
    mic->setEnabled(available);
    // The usual tip is fetched again when a microphone comes back, because the warning has
    // replaced it on the button.
    mic->setToolTip(available ? create_button_info(ButtonType::mic)->tooltip()
                              : QString::fromUtf8(kNoMicrophoneTip));
}

// Enables the button without touching its checked state or m_videoOn.
void MeetWindow::on_set_video_enabel() {
    button(m_leftBoard->command_bar(), ButtonType::video)->setEnabled(true);
}

}  // namespace mardusk::velorin::widget
