#pragma once

#include "conference/live_source.h"
#include "service/whiteboardsvc.h"
#include "widget/button_type.h"
#include "widget/vlmeettipswnd.h"
#include "widget/window_status.h"

#include <QJsonObject>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QGridLayout;
class QHBoxLayout;
class QMessageBox;
class QPushButton;
class QVBoxLayout;

namespace mardusk::velorin::util {
class logger;
}

namespace velorin::conference {
class conference_service;
}

namespace mardusk::velorin::service {
class mediaboardsvc;
class meetingsvc;
}  // namespace mardusk::velorin::service

namespace mardusk::velorin::view {
class chatpanel;
class meeting_minutes_panel;
class notification_panel;
}  // namespace mardusk::velorin::view

namespace mardusk::velorin::widget {

class BrushMenu;
class CommandBar;
class CommandWidget;
class MeetAuthoriBar;
class MeetFileTitle;
class MeetLeftBoard;
class MeetNavigationBar;
class MeetNavigationwidget;
class MeetPresenterInfo;
class MeetToolBar;
class file_explorer;
class screenshot_backdrop;
class VLVideoInputSelectView;
class PageNavigationMenu;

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
    static constexpr int kScreenshotDelayMs = 250;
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
    // Freezes every screen under a backdrop to cut a picture out of it.
    void start_screenshot();
    void open_text_input();
    void restyle_main_pen_button();
    void restyle_single_pen_button();

    void set_file_chooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    void set_save_chooser(SaveChooser chooser) { m_chooseSaveFile = std::move(chooser); }
    void set_conference(::velorin::conference::conference_service* conference) {
        m_conference = conference;
    }

    MeetToolBar* main_tool_bar() const { return m_mainToolBar; }
    MeetToolBar* single_view_tool_bar() const { return m_singleViewToolBar; }
    MeetLeftBoard* left_board() const { return m_leftBoard; }
    MeetAuthoriBar* authori_bar() const { return m_authoriBar; }
    MeetPresenterInfo* presenter_info() const { return m_presenterInfo; }
    MeetFileTitle* file_title() const { return m_fileTitle; }
    QPushButton* return_button() const { return m_returnButton; }
    MeetNavigationBar* navigation_bar() const { return m_navigationBar; }
    BrushMenu* brush_menu() const { return m_brushMenu; }
    PageNavigationMenu* page_menu() const { return m_pageMenu; }
    MeetNavigationwidget* navigator_overlay() const;
    VLMeetTipsWnd* permission_tip() const { return m_permissionTip; }
    file_explorer* explorer_panel() const;
    view::meeting_minutes_panel* minutes_panel() const;
    const QJsonObject& cloud_reply() const { return m_cloudReply; }
    const QTimer& request_timer() const { return m_requestTimer; }
    bool in_mini_mode() const { return m_inMiniMode; }
    bool in_single_view() const { return m_inSingleView; }
    std::optional<windowStatus> saved_status() const { return m_savedStatus; }
    QPoint saved_position() const { return m_savedPosition; }
    // Every bar whose clicks this window dispatches.
    std::vector<CommandBar*> dispatched_bars() const;
    std::vector<screenshot_backdrop*> screenshot_backdrops() const;
    view::chatpanel* chat_panel() const { return m_chatPanel; }
    QMessageBox* notice_box() const { return m_noticeBox.get(); }
    view::notification_panel* requests_panel() const { return m_requestsPanel; }
    // The chat buttons of the main, single-view, listener and presenter bars, in this order.
    std::vector<CommandWidget*> chat_buttons() const;

signals:
    void send_user_video_btn_clicked(bool on);
    void send_head_status_changed(QString user, int code, QString sessionId);
    void send_wind_status_changed(mardusk::velorin::widget::windowStatus status);
    void on_entering_meetingview();
    // Asks for every tile to be refilled from the room's users; nothing emits it yet.
    void send_update_user_head();
    void on_request_for_presenter_failed();

public slots:
    void user_role_changed(QString userid, int role);
    void user_perm_mode_changed(bool enabled);
    void user_open_Camera(bool open);
    void setMeetWindow();
    void windowStatusChanged(mardusk::velorin::widget::windowStatus status);
    void windowUserHeadUpdate();
    // The conference's troubles (native_layer's signals): the first two end the visit.
    void show_video_render_error();
    void show_network_disconnect_error();
    void show_video_window_minimized();
    void on_set_video_enabel();
    void on_video_source_changed(::velorin::conference::live_source source, bool is_cancel);
    void on_request_timeout();
    void on_update_navibar_label();
    void on_enter_single_mode(QString widgetid, QString title,
                              mardusk::velorin::service::single_view_type viewtype, int cur_page,
                              int total_pages, std::vector<int> action_list);
    void on_recv_filepath_save(QString filepath, QString resource_id, QString filename);
    void userHeadStatus(QString user, int code, QString sessionId);
    void close_popups();
    void on_end_screenshot();
    void on_close_popup_menus();
    void on_close_navipage();
    void on_new_text_block_received(QString id, QString text, QString color, QString bg_color,
                                    int font_size);
    void on_update_text_block_received(QString id, QString text, QString color, QString bg_color,
                                       int font_size, QString targetid);
    void handle_font_size_changed(QString id, QString text, QString color, QString bg_color,
                                  int font_size, QString targetid);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Command;

    // The participant registry calls its listener on the conference's threads, through a copy
    // taken outside its lock, so a call may still be on its way while the window goes. Every
    // copy shares the gate; the window closes it when it goes, waiting for a call that is
    // passing, and a closed gate passes nothing.
    class head_status_gate {
    public:
        explicit head_status_gate(MeetWindow* window) : m_window(window) {}
        void pass(const QString& user, int code, const QString& session);
        void close();

    private:
        std::mutex m_lock;
        MeetWindow* m_window;
    };

    void init_ui();
    void fill_bars();
    void lay_out();
    void connect_services();

    // Drawing and page tools.
    void make_board_tools();
    void fill_navigation_bar();
    void lay_out_board_tools();
    void connect_board_tools();
    void close_brush_menu_on_canvas_input();
    void place_brush_menu();
    void toggle_brush_menu();
    void show_brush_menu_in_single_view();
    void apply_pen_kind(CommandWidget* pen);
    void show_page_counter();
    void show_single_view_pager();
    void hide_single_view_pager();
    void open_navigator();
    // Shows or hides the tool bar or the page bar as the window's status asks.
    void show_bar(QWidget* bar, bool shown);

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
    // Without a microphone nothing is sent: the button says so.
    void show_microphone(bool available);
    void favorite();
    void enter_mini_mode_from_button();
    void hide_for_screenshot();
    void set_eraser(CommandWidget* eraser, CommandWidget* pen);
    void use_pen(CommandWidget* pen, CommandWidget* eraser);
    void show_speaking_failure();
    // Side panels in the column at the board's right; the two exclude each other.
    void toggle_cloud_disk(bool open);
    void toggle_minutes(bool open);
    void close_side_panels();
    void close_minutes();
    void place_side_panel(QWidget* panel);
    void remove_side_panel(QWidget* panel);
    std::vector<CommandWidget*> minutes_buttons() const;
    void list_cloud_files();
    void speak_or_resign();
    void handle_user_online(const QString& userId, bool online);
    // Closes the notice that may be open, tells the user the visit must end, then leaves.
    void end_visit_with(const QString& text);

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

    const std::shared_ptr<head_status_gate> m_headStatusGate =
        std::make_shared<head_status_gate>(this);
    service::whiteboardsvc* m_board;
    service::meetingsvc* m_meeting;
    service::mediaboardsvc* m_media;
    ::velorin::conference::conference_service* m_conference;
    QPointer<VLVideoInputSelectView> m_videoSelectView;
    QPushButton* m_returnButton = nullptr;
    QPointer<VLMeetTipsWnd> m_permissionTip;
    QPointer<file_explorer> m_explorerPanel;
    QPointer<view::meeting_minutes_panel> m_minutesPanel;
    MeetNavigationBar* m_navigationBar = nullptr;
    BrushMenu* m_brushMenu = nullptr;
    PageNavigationMenu* m_pageMenu = nullptr;
    QPointer<MeetNavigationwidget> m_navigatorOverlay;
    // The bars the open navigator hides, each with whether it shows once the navigator closes.
    std::map<QWidget*, bool> m_barsAfterNavigator;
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
    // The participants' last head status, by account: the loudness repeats at every volume
    // report, and only a change is logged.
    std::map<QString, int> m_headStatus;
    QJsonObject m_cloudReply;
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
    std::vector<QPointer<screenshot_backdrop>> m_backdrops;
    FileChooser m_chooseFile;
    SaveChooser m_chooseSaveFile;
    view::chatpanel* m_chatPanel = nullptr;
    view::notification_panel* m_requestsPanel = nullptr;
    // Without a parent, reused for the notice that the conference's window was minimised.
    std::unique_ptr<QMessageBox> m_noticeBox;
};

}  // namespace mardusk::velorin::widget
