/*
 * Builds the meeting screen's bars around the canvas and decides which of them show for each
 * window status. The constructor creates, fills and lays out every bar once; after that
 * windowStatusChanged shows and hides them, handling window modes itself and passing roles to
 * apply_role_status. Changes of mode are mostly announced through send_wind_status_changed instead
 * of being laid out on the spot. The latest role, the mini mode and the single view are kept as
 * separate state, so leaving one mode can restore what the others ask for.
 */
#include "widget/meetwindow.h"

#include "app/app_identity.h"
#include "core/hub/participant_registry.h"
#include "menu/PageNavigationMenu.h"
#include "model/room.h"
#include "model/user.h"
#include "platform/window.h"
#include "service/mediaboardsvc.h"
#include "service/meetingsvc.h"
#include "util/logger.h"
#include "widget/commandbar.h"
#include "widget/meetauthoribar.h"
#include "widget/meetfiletitle.h"
#include "widget/meetleftboard.h"
#include "widget/meetnavigationbar.h"
#include "widget/meetpresenterinfo.h"
#include "widget/meettoolbar.h"
#include "widget/participantbar.h"
#include "widget/styled_widget.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace mardusk::velorin::widget {

namespace {

// Stretch of every bar in the column over the board; the bars have fixed heights, so the board
// takes the rest.
constexpr int kBarStretch = 32;

void add_buttons(CommandBar* bar, std::initializer_list<ButtonType> kinds) {
    for (ButtonType kind : kinds) bar->add_button(create_button_info(kind));
}

// The image name fills the one placeholder, so "speaking_on.png" gives
// border-image:url(:/assets/speaking_on.png). The size is fixed at 70 by 30 pixels for either
// picture, so swapping them does not move the layout.
QString speaking_look(const char* image) {
    return QStringLiteral(
               "QPushButton{min-width:70px;max-width:70px;min-height:30px;"
               "max-height:30px;background-color:rgba(0,0,0,0);"
               "border-image:url(:/assets/%1);}")
        .arg(QString::fromUtf8(image));
}

// Qt does not evaluate property selectors of a style sheet again when a dynamic property changes.
// Taking the style off and putting it back makes it read the new value.
void repolish(QWidget* widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

}  // namespace

// A null meeting or media service falls back to the shared instance, while the board is used as
// passed. m_conference is read out of m_media, so m_media has to stay declared before it in the
// class.
MeetWindow::MeetWindow(QWidget* canvas, QWidget* parent, service::whiteboardsvc* board,
                       service::meetingsvc* meeting, service::mediaboardsvc* media)
    : QWidget(parent),
      m_board(board),
      m_meeting(meeting ? meeting : service::meetingsvc::instance()),
      m_media(media ? media : service::mediaboardsvc::instance()),
      m_conference(&m_media->conference()),
      m_canvas(canvas),
      m_chooseFile(
          [](QWidget* parent, const QString& caption, const QString& dir, const QString& filter) {
              return QFileDialog::getOpenFileName(parent, caption, dir, filter);
          }),
      m_chooseSaveFile([](QWidget* parent, const QString& caption, const QString& proposed) {
          // With this option the dialog does not ask about replacing a file, so the path it
          // returns may already exist.
          return QFileDialog::getSaveFileName(parent, caption, proposed, QString(), nullptr,
                                              QFileDialog::DontConfirmOverwrite);
      }) {
    // The type is registered under its short and its qualified name because queued connections
    // look an argument type up by the spelling used in the signal's or slot's declaration.
    qRegisterMetaType<windowStatus>("windowStatus");
    qRegisterMetaType<windowStatus>("mardusk::velorin::widget::windowStatus");
    m_noticeBox = std::make_unique<QMessageBox>();
    m_noticeBox->setWindowTitle(QString(app::kAppTitle));
    init_ui();
    connect_services();
    // The registry reports from the conference's threads: only a queued signal leaves them.
    VLCore::ParticipantRegistry::instance().setListener(
        [gate = m_headStatusGate](std::string userId, VLCore::ParticipantEvent event,
                                  std::string extra) {
            // The lambda holds the gate and not the window, so a copy that outlives the window
            // still finds a valid lock to take and a null pointer behind it.
            gate->pass(QString::fromStdString(userId), static_cast<int>(event),
                       QString::fromStdString(extra));
        });
    show_microphone(m_conference->has_microphone());
    m_logger = util::logger::make(QStringLiteral("MeetWindow"));
    m_logger->debug(QStringLiteral("MeetWindowUIinit"));
    add_people_panels();
}

MeetWindow::~MeetWindow() {
    // The listener goes first so that no new calls start; only then is the gate closed against the
    // calls already under way.
    VLCore::ParticipantRegistry::instance().setListener({});
    // A copy of the listener taken before may still be running: the window waits for it.
    m_headStatusGate->close();
}

// The lock stays held during the emit, so close cannot return, and the window cannot go, in the
// middle of a signal. A receiver connected directly would run on the caller's thread and under
// this lock.
void MeetWindow::head_status_gate::pass(const QString& user, int code, const QString& session) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_window) emit m_window->send_head_status_changed(user, code, session);
}

void MeetWindow::head_status_gate::close() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_window = nullptr;
}

// The order matters: the layouts and bars must exist before fill_bars puts buttons into them and
// lay_out places them. The bars are created without a parent and get one when the finished grid is
// installed at the end.
void MeetWindow::init_ui() {
    m_boardRow = new QHBoxLayout;
    m_barColumn = new QVBoxLayout;
    m_overlayGrid = new QGridLayout;
    make_board_tools();
    m_mainToolBar = new MeetToolBar(nullptr);
    m_leftBoard = new MeetLeftBoard(nullptr, m_meeting);
    m_authoriBar = new MeetAuthoriBar(nullptr);
    m_presenterInfo = new MeetPresenterInfo(nullptr);
    m_fileTitle = new MeetFileTitle(nullptr);
    m_singleViewToolBar = new MeetToolBar(nullptr);
    fill_bars();
    lay_out();
    // An explicit hide is remembered by Qt, so these bars stay hidden when the layout adopts them
    // and the window is shown, until a status shows them.
    for (QWidget* hidden : std::initializer_list<QWidget*>{m_singleViewToolBar, m_fileTitle,
                                                           m_presenterInfo, m_authoriBar})
        hidden->hide();
    m_requestTimer.setInterval(kRequestTimeoutMs);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addLayout(m_barColumn, 0, 0);
    m_returnButton = new QPushButton;
    m_returnButton->setStyleSheet(QStringLiteral(
        "QPushButton{min-width:24px;max-width:24px;min-height:24px;max-height:24px;"
        "margin-right:10px;margin-top:10px;border-image:url(:/assets/win_min_to_normalmode.png);}"
        "QPushButton:hover{border-image:url(:/assets/win_min_to_normalmode_hover.png);}"));
    m_returnButton->setToolTip(QStringLiteral("返回普通模式"));
    m_returnButton->hide();
    connect(m_returnButton, &QPushButton::clicked, this, &MeetWindow::leave_mini_mode);
    // The button shares cell 0,0 with the whole bar column, so it floats over the top right corner
    // and takes no room from the board.
    grid->addWidget(m_returnButton, 0, 0, Qt::AlignRight | Qt::AlignTop);
    setLayout(grid);
}

// The buttons are made once and later only shown, hidden or checked. The status code looks them up
// by bar and kind and uses the result without a null check, so a kind taken off a list here must
// also go from the statuses that name it. The same kind may sit in several bars: add_member is in
// the main bar and in the presenter bar.
void MeetWindow::fill_bars() {
    using T = ButtonType;
    CommandBar* left = m_leftBoard->command_bar();
    add_buttons(left, {T::video, T::mic, T::mute_audio});
    left->use_column_layout();
    fill_navigation_bar();

    add_buttons(m_singleViewToolBar->middle_bar(),
                {T::pen, T::text_input, T::single_eraser, T::share, T::favorite, T::delete_widget});
    add_buttons(m_singleViewToolBar->right_bar(),
                {T::chat, T::meeting_minutes, T::quit_single_mode});
    add_buttons(m_mainToolBar->left_bar(),
                {T::permission, T::speaking, T::add_member, T::start_meeting});
    add_buttons(m_mainToolBar->middle_bar(), {T::pen_menu, T::text_input, T::eraser, T::screenshot,
                                              T::image, T::document, T::share, T::mini_mode});
    add_buttons(m_mainToolBar->right_bar(),
                {T::chat, T::page_navigator, T::cloud_disk, T::meeting_minutes, T::theme});
    // The single view's left group gets no buttons but is still given its row layout like the
    // others.
    for (MeetToolBar* bar : {m_singleViewToolBar, m_mainToolBar}) {
        for (CommandBar* group : {bar->left_bar(), bar->middle_bar(), bar->right_bar()})
            group->use_row_layout();
    }

    add_buttons(m_authoriBar->panel_bar(), {T::chat, T::meeting_minutes});
    m_authoriBar->speaking_bar()->add_label(create_label_info(LabelType::permission_request_tip));
    add_buttons(m_authoriBar->speaking_bar(), {T::speaking_state});
    add_buttons(m_presenterInfo->switch_bar(), {T::permission_bar, T::add_member});
    m_presenterInfo->label_bar()->add_label(create_label_info(LabelType::permission_presenter_tip));
    add_buttons(m_presenterInfo->panel_bar(), {T::chat, T::meeting_minutes});
    m_fileTitle->command_bar()->add_label(create_label_info(LabelType::file_name));
    for (CommandBar* group :
         {m_authoriBar->panel_bar(), m_authoriBar->speaking_bar(), m_presenterInfo->switch_bar(),
          m_presenterInfo->label_bar(), m_presenterInfo->panel_bar(), m_fileTitle->command_bar()})
        group->use_row_layout();
}

void MeetWindow::lay_out() {
    m_barColumn->setSpacing(0);
    m_barColumn->setContentsMargins(0, 0, 0, 0);
    // The four bars are stacked in one column and a hidden one takes no height, so a status swaps
    // bars by hiding one and showing another.
    for (QWidget* bar : std::initializer_list<QWidget*>{m_mainToolBar, m_presenterInfo,
                                                        m_authoriBar, m_singleViewToolBar})
        m_barColumn->addWidget(bar, kBarStretch);
    m_barColumn->addLayout(m_overlayGrid, kBarStretch);
    m_boardRow->setSpacing(0);
    m_boardRow->setContentsMargins(0, 0, 0, 0);
    m_boardRow->addWidget(m_leftBoard);
    m_boardRow->addWidget(m_canvas);
    // The canvas goes beneath its siblings, so that widgets placed over the same area stay visible
    // above it.
    m_canvas->lower();
    // The board fills cell 0,0 of the overlay grid; show_single_view puts the file title in the
    // same cell to float it over the board.
    m_overlayGrid->addLayout(m_boardRow, 0, 0);
    lay_out_board_tools();
}

// Left out are the groups that hold no buttons: the single view's left group, the presenter's name
// and the file title. A new bar with buttons has to be added here.
std::vector<CommandBar*> MeetWindow::dispatched_bars() const {
    return {m_leftBoard->command_bar(),       m_mainToolBar->middle_bar(),
            m_mainToolBar->left_bar(),        m_mainToolBar->right_bar(),
            m_navigationBar->commandBar(),    m_authoriBar->speaking_bar(),
            m_authoriBar->panel_bar(),        m_singleViewToolBar->middle_bar(),
            m_singleViewToolBar->right_bar(), m_presenterInfo->switch_bar(),
            m_presenterInfo->panel_bar()};
}

CommandWidget* MeetWindow::button(CommandBar* bar, ButtonType type) const {
    return bar->find_button(type);
}

// Size, position and window flags belong to the top-level window, which is this widget itself when
// it has no parent. It is looked up at each use, so a later change of parent is followed.
QWidget* MeetWindow::board_window() {
    return window();
}

void MeetWindow::paintEvent(QPaintEvent*) {
    paint_styled_background(this);
}

void MeetWindow::showEvent(QShowEvent* event) {
    setAttribute(Qt::WA_Mapped);
    QWidget::showEvent(event);
}

// Returns early when the flag already has the wanted value, which spares the window a needless
// hide and show. The visibility is read before the change because afterwards the window counts as
// hidden.
void MeetWindow::set_top_most(bool on) {
    QWidget* top = board_window();
    if (top->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) return;
    const bool visible = top->isVisible();
    top->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    // Changing a window's flags hides it.
    if (visible) top->show();
}

// In mini mode the board-only, normal and single-view statuses are dropped, since leave_mini_mode
// announces the fitting one later. Roles still go through, because apply_role_status has to
// remember them even then.
void MeetWindow::windowStatusChanged(windowStatus status) {
    using T = ButtonType;
    CommandBar* mainLeft = m_mainToolBar->left_bar();
    switch (status) {
        case status_board_only:
            if (m_inMiniMode) return;
            button(mainLeft, T::permission)->hide();
            button(mainLeft, T::add_member)->hide();
            show_bar(m_mainToolBar, true);
            show_bar(m_navigationBar, true);
            m_leftBoard->hide();
            m_singleViewToolBar->hide();
            m_fileTitle->hide();
            m_pageMenu->hide();
            button(mainLeft, T::start_meeting)->show();
            set_top_most(false);
            return;
        case status_normal:
            if (m_inMiniMode) return;
            m_leftBoard->show();
            m_singleViewToolBar->hide();
            m_fileTitle->hide();
            m_pageMenu->hide();
            show_bar(m_mainToolBar, true);
            show_bar(m_navigationBar, true);
            button(mainLeft, T::start_meeting)->hide();
            set_top_most(false);
            // The normal layout is only a base; the saved role is announced again to correct it.
            // For a listener, the tool bar and page bar shown just above are hidden again by that
            // second status. Before any role is known, the base stays.
            if (m_savedStatus) emit send_wind_status_changed(*m_savedStatus);
            return;
        // A repeated mini status does nothing, so the window is not resized and moved a second
        // time.
        case status_mini:
            if (!m_inMiniMode) enter_mini_mode();
            return;
        case status_single_view:
            if (!m_inMiniMode) show_single_view();
            return;
        case status_host:
        case status_host_not_presenter:
        case status_presenter:
        case status_listener:
        case status_member:
            apply_role_status(status);
            return;
    }
}

// A host who presents, or is reported as a plain member, is sent round again as status_host. This
// returns before anything is saved, so m_savedStatus does not take the lesser role. Without a self
// user the status is taken as it comes.
void MeetWindow::apply_role_status(windowStatus status) {
    using T = ButtonType;
    const auto self = m_media->self_user();
    const bool host = self && self->is_host();
    if ((status == status_presenter || status == status_member) && host) {
        emit send_wind_status_changed(status_host);
        return;
    }
    // Saved before the mini mode check, so a role that changes while the window is small is
    // applied once the normal status announces it again.
    m_savedStatus = status;
    if (m_inMiniMode) return;
    CommandBar* mainLeft = m_mainToolBar->left_bar();
    CommandBar* leftCommands = m_leftBoard->command_bar();
    // The microphone button comes back in every case, the video button only while live streaming
    // is enabled.
    const auto show_media_buttons = [&] {
        if (m_liveStreamEnabled) button(leftCommands, T::video)->show();
        button(leftCommands, T::mic)->show();
    };
    switch (status) {
        case status_host:
            show_bar(m_mainToolBar, true);
            m_authoriBar->hide();
            m_presenterInfo->hide();
            show_bar(m_navigationBar, true);
            m_leftBoard->show();
            show_media_buttons();
            button(mainLeft, T::speaking)->hide();
            button(mainLeft, T::start_meeting)->hide();
            button(mainLeft, T::add_member)->show();
            button(mainLeft, T::permission)->show();
            break;
        // The presenter bar stands in for the main tool bar, with its own permission and
        // invitation buttons. The page bar and the participant column keep whatever visibility
        // they had.
        case status_host_not_presenter:
            button(mainLeft, T::speaking)->hide();
            button(leftCommands, T::video)->hide();
            button(leftCommands, T::mic)->hide();
            button(m_presenterInfo->switch_bar(), T::permission_bar)->show();
            button(m_presenterInfo->switch_bar(), T::add_member)->show();
            m_presenterInfo->show();
            m_authoriBar->hide();
            show_bar(m_mainToolBar, false);
            break;
        case status_presenter:
            m_presenterInfo->hide();
            m_authoriBar->hide();
            show_bar(m_mainToolBar, true);
            button(mainLeft, T::speaking)->show();
            show_media_buttons();
            m_leftBoard->show();
            show_bar(m_navigationBar, true);
            break;
        case status_listener:
            // Passing true keeps leave_single_mode from announcing a status, so status_normal goes
            // out only after its cleanup. That status announces the saved listener role again, but
            // m_inSingleView is false by then, so the second pass skips this block and the
            // exchange ends.
            if (m_inSingleView) {
                leave_single_mode(true);
                emit send_wind_status_changed(status_normal);
            }
            reset_speaking_state();
            button(m_authoriBar->speaking_bar(), T::speaking_state)->show();
            button(leftCommands, T::video)->hide();
            button(leftCommands, T::mic)->hide();
            show_bar(m_mainToolBar, false);
            show_bar(m_navigationBar, false);
            m_presenterInfo->hide();
            m_authoriBar->show();
            m_leftBoard->show();
            break;
        case status_member:
            m_authoriBar->hide();
            m_presenterInfo->hide();
            show_bar(m_mainToolBar, true);
            show_bar(m_navigationBar, true);
            m_leftBoard->show();
            button(mainLeft, T::speaking)->hide();
            button(mainLeft, T::start_meeting)->hide();
            show_media_buttons();
            break;
        default:
            break;
    }
}

// The flag is set before the bars are hidden, so a status arriving from here on cannot bring them
// back. The bars are hidden directly, whatever the role; leaving the mode works out anew which of
// them return.
void MeetWindow::enter_mini_mode() {
    close_popups();
    m_inMiniMode = true;
    for (QWidget* bar : std::initializer_list<QWidget*>{
             m_authoriBar, m_presenterInfo, m_leftBoard, m_mainToolBar, m_navigationBar,
             m_singleViewToolBar, m_fileTitle, m_pageMenu})
        bar->hide();
    // The small window keeps no pop-up over the board it no longer lets one draw on.
    on_close_popup_menus();
    m_returnButton->show();
    QWidget* top = board_window();
    const bool visible = top->isVisible();
    util::resize_within_screen(top, QSize(kMiniWidth, kMiniHeight));
    util::set_window_resizable(top, false);
    top->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    const QRect screen = QApplication::desktop()->screenGeometry(top);
    // Needs the width after the resize. On a screen from 0 to 1919, right() is 1919, so a window
    // 660 pixels wide goes to x = 1259 and sits at the right edge.
    top->move(screen.right() - top->width(), 0);
    // Changing a window's flags hides it.
    if (visible) top->show();
    // A disabled canvas takes no mouse or keyboard input, so the small window only shows the
    // board.
    m_canvas->setEnabled(false);
}

// The flag has to be cleared before the status is announced, since windowStatusChanged ignores
// both of these statuses in mini mode. Their handling also takes the stay-on-top flag off again.
void MeetWindow::leave_mini_mode() {
    m_returnButton->hide();
    QWidget* top = board_window();
    const bool visible = top->isVisible();
    util::set_window_resizable(top, true);
    m_inMiniMode = false;
    emit send_wind_status_changed(m_inSingleView ? status_single_view : status_normal);
    m_canvas->setEnabled(true);
    util::resize_within_screen(top, QSize(kNormalWidth, kNormalHeight));
    // enter_mini_mode does not record the position itself, so m_savedPosition must have been
    // stored before the window was moved to the corner.
    top->move(m_savedPosition);
    if (visible) top->show();
}

// Only stores what the view needs and announces it; show_single_view does the layout when the
// status arrives. In mini mode that status is dropped, but m_inSingleView stays set, so
// leave_mini_mode announces the single view then.
void MeetWindow::on_enter_single_mode(QString, QString title, service::single_view_type viewtype,
                                      int cur_page, int total_pages, std::vector<int> action_list) {
    m_inSingleView = true;
    m_barActions = std::move(action_list);
    m_singleViewTitle = title;
    m_singleViewType = viewtype;
    m_singleViewPage = cur_page;
    m_singleViewPageCount = total_pages;
    emit send_wind_status_changed(status_single_view);
}

void MeetWindow::show_single_view() {
    using T = ButtonType;
    close_popups();
    Labelwidget* name = m_fileTitle->command_bar()->find_label(LabelType::file_name);
    // Eliding in the middle keeps both ends of a long name, so a file's extension stays readable.
    name->setText(name->fontMetrics().elidedText(m_singleViewTitle, Qt::ElideMiddle, kTitleWidth));
    m_overlayGrid->addWidget(m_fileTitle, 0, 0, Qt::AlignHCenter | Qt::AlignTop);
    show_single_view_pager();
    show_bar(m_mainToolBar, false);
    m_leftBoard->hide();
    m_singleViewToolBar->show();
    CommandBar* single = m_singleViewToolBar->middle_bar();
    CommandBar* main = m_mainToolBar->middle_bar();
    // The main bar's tool state is copied over, so the pen or eraser in use still looks selected
    // in the single view's bar.
    button(single, T::single_eraser)->setChecked(button(main, T::eraser)->isChecked());
    button(single, T::pen)->setChecked(button(main, T::pen_menu)->isChecked());
    // A live video has no title, favourite or delete button. Visibility is set in both directions
    // because the same widgets serve every single view: a document opened after a video gets them
    // back.
    const bool live_video = m_singleViewType == service::single_view_live_video;
    m_fileTitle->setVisible(!live_video);
    button(single, T::favorite)->setVisible(!live_video);
    button(single, T::delete_widget)->setVisible(!live_video);
    set_top_most(false);
}

// m_inSingleView is cleared before any status goes out, so the handlers see the view as left. In
// mini mode status_mini is announced whatever keep_status says, which leaves the small layout as
// it is; otherwise status_normal follows unless keep_status is set.
void MeetWindow::leave_single_mode(bool keep_status) {
    close_popups();
    m_inSingleView = false;
    if (m_inMiniMode)
        emit send_wind_status_changed(status_mini);
    else if (!keep_status)
        emit send_wind_status_changed(status_normal);
    m_overlayGrid->removeWidget(m_fileTitle);
    hide_single_view_pager();
    // The main bar's buttons are set to match the ink mode the board is put into next: pen
    // checked, eraser not, whichever tool was used in the single view.
    button(m_mainToolBar->middle_bar(), ButtonType::eraser)->setChecked(false);
    button(m_mainToolBar->middle_bar(), ButtonType::pen_menu)->setChecked(true);
    m_board->set_edit_mode(service::whiteboardsvc::kInkEditMode);
    m_board->exit_single_view();
}

void MeetWindow::show_speaking_look(bool requesting) {
    CommandWidget* state = button(m_authoriBar->speaking_bar(), ButtonType::speaking_state);
    state->setStyleSheet(speaking_look(requesting ? "req_spk_ing.png" : "speaking_on.png"));
}

// Stopping the timer keeps a request that is still pending from timing out after the reset. The
// button gets its idle picture and can be clicked again, and the repolish makes the style see the
// changed isPresenter property.
void MeetWindow::reset_speaking_state() {
    m_requestTimer.stop();
    show_speaking_look(false);
    CommandWidget* state = button(m_authoriBar->speaking_bar(), ButtonType::speaking_state);
    state->setEnabled(true);
    state->setProperty("isPresenter", false);
    repolish(state);
}

}  // namespace mardusk::velorin::widget
