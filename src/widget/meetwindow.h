#pragma once

#include "service/whiteboardsvc.h"
#include "widget/button_type.h"
#include "widget/vlmeettipswnd.h"
#include "widget/window_status.h"

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QGridLayout;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace mardusk::velorin::util {
class logger;
}

namespace mardusk::velorin::service {
class mediaboardsvc;
class meetingsvc;
}  // namespace mardusk::velorin::service

namespace mardusk::velorin::view {
class chatpanel;
class notification_panel;
}  // namespace mardusk::velorin::view

namespace mardusk::velorin::widget {

class CommandBar;
class CommandWidget;
class MeetAuthoriBar;
class MeetFileTitle;
class MeetLeftBoard;
class MeetPresenterInfo;
class MeetToolBar;

// The meeting screen over the board window's client area: the canvas in the middle, the tool
// bars, the participant column and the overlays around it, laid out by the local user's role
// and the window's mode. Every bar's clicks come to on_command_clicked once the room is joined.
class MeetWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNormalWidth = 990;
    static constexpr int kNormalHeight = 660;
    static constexpr int kMiniWidth = 660;
    static constexpr int kMiniHeight = 400;
    // A speaking request the server has not settled by then counts as lost.
    static constexpr int kRequestTimeoutMs = 10000;
    // The single view's file name is elided to this width.
    static constexpr int kTitleWidth = 380;
    // Where the permission tip opens, from the board window's corner.
    static constexpr QPoint kPermissionTipOffset{350, 200};

    // Asks for a file: (parent, caption, directory, filter) to a path, empty when cancelled.
    using FileChooser =
        std::function<QString(QWidget*, const QString&, const QString&, const QString&)>;

    // Asks where to save: (parent, caption, proposed path) to a path, empty when cancelled.
    using SaveChooser = std::function<QString(QWidget*, const QString&, const QString&)>;

    MeetWindow(QWidget* canvas, QWidget* parent = nullptr,
               service::whiteboardsvc* board = service::whiteboardsvc::instance(),
               service::meetingsvc* meeting = nullptr, service::mediaboardsvc* media = nullptr);
    ~MeetWindow() override;

    void on_command_clicked(ButtonType _type, bool _isOpen);
    // True outside the permission mode, and inside it for the presenter only.
    bool can_operate() const;
    void leave_single_mode(bool keep_status);
    void pick_document();
    void pick_image();
    void delete_selected();
    void request_speaker();
    void resign_speaker();

    void set_file_chooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    void set_save_chooser(SaveChooser chooser) { m_chooseSaveFile = std::move(chooser); }

    MeetToolBar* main_tool_bar() const { return m_mainToolBar; }
    MeetToolBar* single_view_tool_bar() const { return m_singleViewToolBar; }
    MeetLeftBoard* left_board() const { return m_leftBoard; }
    MeetAuthoriBar* authori_bar() const { return m_authoriBar; }
    MeetPresenterInfo* presenter_info() const { return m_presenterInfo; }
    MeetFileTitle* file_title() const { return m_fileTitle; }
    QPushButton* return_button() const { return m_returnButton; }
    VLMeetTipsWnd* permission_tip() const { return m_permissionTip; }
    const QTimer& request_timer() const { return m_requestTimer; }
    bool in_mini_mode() const { return m_inMiniMode; }
    bool in_single_view() const { return m_inSingleView; }
    std::optional<windowStatus> saved_status() const { return m_savedStatus; }
    QPoint saved_position() const { return m_savedPosition; }
    // Every bar whose clicks this window dispatches.
    std::vector<CommandBar*> dispatched_bars() const;
    view::chatpanel* chat_panel() const { return m_chatPanel; }
    view::notification_panel* requests_panel() const { return m_requestsPanel; }
    // The chat buttons of the main, single-view, listener and presenter bars, in this order.
    std::vector<CommandWidget*> chat_buttons() const;

signals:
    void send_user_video_btn_clicked(bool on);
    void send_head_status_changed(QString user, int code, QString sessionId);
    void send_wind_status_changed(mardusk::velorin::widget::windowStatus status);
    void on_entering_meetingview();
    void on_request_for_presenter_failed();

public slots:
    void user_role_changed(QString userid, int role);
    void user_perm_mode_changed(bool enabled);
    void user_open_Camera(bool open);
    void setMeetWindow();
    void windowStatusChanged(mardusk::velorin::widget::windowStatus status);
    void on_set_video_enabel();
    void on_request_timeout();
    void on_update_navibar_label();
    void on_enter_single_mode(QString widgetid, QString title,
                              mardusk::velorin::service::single_view_type viewtype, int cur_page,
                              int total_pages, std::vector<int> action_list);
    void on_recv_filepath_save(QString filepath, QString resource_id, QString filename);
    void userHeadStatus(QString user, int code, QString sessionId);
    void close_popups();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Command;

    void init_ui();
    void fill_bars();
    void lay_out();
    void connect_services();

    // Layout statuses.
    void apply_role_status(windowStatus status);
    void enter_mini_mode();
    void leave_mini_mode();
    void show_single_view();
    void set_top_most(bool on);
    void show_speaking_look(bool requesting);
    void reset_speaking_state();

    // Button actions.
    static const std::map<ButtonType, Command>& commands();
    void refuse(const QString& text);
    void pick_file(int kind);
    void switch_permission(bool on);
    void toggle_video();
    void favorite();
    void enter_mini_mode_from_button();
    void set_eraser(CommandWidget* eraser, CommandWidget* pen);
    void use_pen(CommandWidget* pen, CommandWidget* eraser);
    void show_speaking_failure();
    void speak_or_resign();
    void handle_user_online(const QString& userId, bool online);
    // The conference is another part's: these calls are logged until it is there.
    void conference_unavailable(const char* call) const;

    // The people panels: chat, speaking requests, invitation, sharing, themes, profile card.
    void add_people_panels();
    void wire_chat_buttons();
    void mark_chat_buttons_unread(bool unread);
    void close_chat();
    void show_invitation();
    void show_sharing();
    void show_themes();
    void show_profile(const QString& accountId);
    QPixmap canvas_snapshot() const;

    CommandWidget* button(CommandBar* bar, ButtonType type) const;
    QWidget* board_window();

    service::whiteboardsvc* m_board;
    service::meetingsvc* m_meeting;
    service::mediaboardsvc* m_media;
    QPushButton* m_returnButton = nullptr;
    QPointer<VLMeetTipsWnd> m_permissionTip;
    MeetLeftBoard* m_leftBoard = nullptr;
    MeetToolBar* m_mainToolBar = nullptr;
    MeetToolBar* m_singleViewToolBar = nullptr;
    MeetAuthoriBar* m_authoriBar = nullptr;
    MeetPresenterInfo* m_presenterInfo = nullptr;
    MeetFileTitle* m_fileTitle = nullptr;
    QVBoxLayout* m_barColumn = nullptr;
    QHBoxLayout* m_boardRow = nullptr;
    QGridLayout* m_overlayGrid = nullptr;
    QTimer m_requestTimer;
    QWidget* m_canvas;
    std::shared_ptr<util::logger> m_logger;
    bool m_videoOn = false;
    bool m_inSingleView = false;
    bool m_inMiniMode = false;
    bool m_liveStreamEnabled = false;
    int m_currentPage = 0;
    int m_pageCount = 0;
    QPoint m_savedPosition;
    std::optional<windowStatus> m_savedStatus;
    QString m_singleViewTitle = QStringLiteral(" ");
    std::vector<int> m_barActions;
    service::single_view_type m_singleViewType = service::single_view_document;
    int m_singleViewPage = 0;
    int m_singleViewPageCount = 0;
    FileChooser m_chooseFile;
    SaveChooser m_chooseSaveFile;
    view::chatpanel* m_chatPanel = nullptr;
    view::notification_panel* m_requestsPanel = nullptr;
};

}  // namespace mardusk::velorin::widget
