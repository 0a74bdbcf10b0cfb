// The panels where the meeting's participants meet: chat, speaking requests, invitation, sharing,
// themes and the profile card.
#include "widget/meetwindow.h"

#include "util/logger.h"
#include "view/SharingView.h"
#include "view/chatpanel.h"
#include "view/invitation_view.h"
#include "view/notification_panel.h"
#include "view/settings_theme_view.h"
#include "widget/commandbar.h"
#include "widget/commandwidget.h"
#include "widget/glcanvaswrapper.h"
#include "widget/meetauthoribar.h"
#include "widget/meetleftboard.h"
#include "widget/meetpresenterinfo.h"
#include "widget/meettoolbar.h"
#include "widget/participantbar.h"
#include "widget/show_user_profile.h"

#include <QGridLayout>
#include <QMainWindow>
#include <QOpenGLWidget>
#include <QStyle>

namespace mardusk::velorin::widget {

// The chat panel takes the top right and the requests panel the bottom centre of one overlay cell,
// (0, 0); the side panels go into the cell beside it, (0, 1). m_chatPanel must be set before
// wire_chat_buttons(), which connects to its signals.
void MeetWindow::add_people_panels() {
    m_chatPanel = new view::chatpanel(nullptr);
    m_overlayGrid->addWidget(m_chatPanel, 0, 0, Qt::AlignRight | Qt::AlignTop);
    m_chatPanel->show_panel(true);
    wire_chat_buttons();

    m_requestsPanel = new view::notification_panel(nullptr);
    m_overlayGrid->addWidget(m_requestsPanel, 0, 0, Qt::AlignHCenter | Qt::AlignBottom);

    connect(m_leftBoard->participant_bar(), &ParticipantBar::profile_requested, this,
            &MeetWindow::show_profile);
}

std::vector<CommandWidget*> MeetWindow::chat_buttons() const {
    return {button(m_mainToolBar->right_bar(), ButtonType::chat),
            button(m_singleViewToolBar->right_bar(), ButtonType::chat),
            button(m_authoriBar->panel_bar(), ButtonType::chat),
            button(m_presenterInfo->panel_bar(), ButtonType::chat)};
}

void MeetWindow::wire_chat_buttons() {
    connect(m_chatPanel, &view::chatpanel::closed, this, [this] {
        for (CommandWidget* chat : chat_buttons()) chat->setChecked(false);
    });
    // Both unread marks are queued, so the buttons change after the panel's own code has returned,
    // and a new message followed at once by its reading ends as read.
    connect(
        m_chatPanel, &view::chatpanel::new_message, this,
        [this] { mark_chat_buttons_unread(true); }, Qt::QueuedConnection);
    connect(
        m_chatPanel, &view::chatpanel::message_read, this,
        [this] { mark_chat_buttons_unread(false); }, Qt::QueuedConnection);
    for (CommandWidget* chat : chat_buttons()) {
        // The panel is the context of the connection, so the handler ends with the panel it uses.
        connect(chat, &QAbstractButton::toggled, m_chatPanel, [this](bool checked) {
            if (checked)
                m_chatPanel->show_panel(true);
            else
                m_chatPanel->close_panel();
        });
        // Checked after connecting, so that the change to checked already runs the handler and
        // shows the panel.
        chat->setChecked(true);
    }
}

void MeetWindow::mark_chat_buttons_unread(bool unread) {
    for (CommandWidget* chat : chat_buttons()) {
        chat->setProperty("unread", unread);
        // Qt does not apply style sheet rules again when a dynamic property changes; without this
        // pair the button would keep its old look.
        chat->style()->unpolish(chat);
        chat->style()->polish(chat);
    }
}

// Does nothing while no chat button is checked. Unchecking a button also runs its toggled handler,
// so close_panel() is called again and has to bear that.
void MeetWindow::close_chat() {
    for (CommandWidget* chat : chat_buttons()) {
        if (!chat->isChecked()) continue;
        m_chatPanel->close_panel();
        chat->setChecked(false);
    }
}

void MeetWindow::show_invitation() {
    view::invitation_view::run(this);
}

void MeetWindow::show_sharing() {
    // The snapshot is an argument, so it is taken before the view exists and cannot show the view
    // itself.
    auto* sharing = new view::SharingView(canvas_snapshot(), nullptr, m_board);
    // The cast holds only while the window's own layout is a QGridLayout. Adding the view also
    // makes it a child of the window, which then owns it.
    static_cast<QGridLayout*>(layout())->addWidget(sharing, 0, 0);
}

void MeetWindow::show_themes() {
    auto* themes = new view::settings_theme_view(nullptr, m_board);
    static_cast<QGridLayout*>(layout())->addWidget(themes, 0, 0);
}

QPixmap MeetWindow::canvas_snapshot() const {
    // An OpenGL canvas is read from its framebuffer; another kind of canvas is painted into a
    // pixmap by grab().
    if (auto* wrapper = qobject_cast<glcanvaswrapper*>(m_canvas))
        return QPixmap::fromImage(wrapper->canvas()->grabFramebuffer());
    return m_canvas->grab();
}

void MeetWindow::show_profile(const QString& accountId) {
    on_close_popup_menus();
    auto* window = qobject_cast<QMainWindow*>(board_window());
    // The card needs a QMainWindow. If board_window() is null or another kind of widget, the cast
    // gives null and the request ends in a warning, with the popup menus already closed.
    if (!window) {
        m_logger->warn("no board window to show the profile card of " + accountId + " in");
        return;
    }
    show_user_profile(window, accountId);
}

}  // namespace mardusk::velorin::widget
