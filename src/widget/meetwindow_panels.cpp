// The side panels the meeting window opens beside the board: the cloud disk and the minutes.
#include "widget/meetwindow.h"

#include "clouddiskservice/CloudDiskService.h"
#include "file/file_explorer.h"
#include "util/bound.h"
#include "view/meeting_minutes_panel.h"
#include "widget/commandbar.h"
#include "widget/meetauthoribar.h"
#include "widget/meetpresenterinfo.h"
#include "widget/meettoolbar.h"

#include <QDebug>
#include <QGridLayout>
#include <QJsonArray>

namespace mardusk::velorin::widget {

file_explorer* MeetWindow::explorer_panel() const {
    return m_explorerPanel;
}

view::meeting_minutes_panel* MeetWindow::minutes_panel() const {
    return m_minutesPanel;
}

void MeetWindow::toggle_cloud_disk(bool open) {
    if (m_minutesPanel) close_minutes();
    remove_side_panel(m_explorerPanel);
    m_explorerPanel = nullptr;
    if (open) return;
    m_explorerPanel = new file_explorer(this, m_board);
    CommandWidget* button = m_mainToolBar->right_bar()->find_button(ButtonType::cloud_disk);
    connect(m_explorerPanel, &file_explorer::close, button, &CommandWidget::click);
    place_side_panel(m_explorerPanel);
    on_close_popup_menus();
}

void MeetWindow::toggle_minutes(bool open) {
    if (m_explorerPanel && m_explorerPanel->isVisible())
        m_mainToolBar->right_bar()->find_button(ButtonType::cloud_disk)->click();
    remove_side_panel(m_minutesPanel);
    m_minutesPanel = nullptr;
    if (open) return;
    m_minutesPanel = new view::meeting_minutes_panel(this);
    connect(m_minutesPanel, &view::meeting_minutes_panel::request_close, this,
            &MeetWindow::close_minutes);
    place_side_panel(m_minutesPanel);
}

// The minutes may have been opened from any of the four bars: the checked button closes them,
// which leaves every button's look and open flag in step.
void MeetWindow::close_minutes() {
    for (CommandWidget* button : minutes_buttons()) {
        if (button->isChecked()) {
            button->click();
            return;
        }
    }
    remove_side_panel(m_minutesPanel);
    m_minutesPanel = nullptr;
}

void MeetWindow::close_side_panels() {
    if (m_explorerPanel && m_explorerPanel->isVisible())
        m_mainToolBar->right_bar()->find_button(ButtonType::cloud_disk)->click();
    for (CommandWidget* button : minutes_buttons())
        if (button->isChecked()) button->click();
}

std::vector<CommandWidget*> MeetWindow::minutes_buttons() const {
    return {m_mainToolBar->right_bar()->find_button(ButtonType::meeting_minutes),
            m_singleViewToolBar->right_bar()->find_button(ButtonType::meeting_minutes),
            m_authoriBar->panel_bar()->find_button(ButtonType::meeting_minutes),
            m_presenterInfo->panel_bar()->find_button(ButtonType::meeting_minutes)};
}

// Shown at once, not when the layout gets to it: a click that follows at once must find it open.
void MeetWindow::place_side_panel(QWidget* panel) {
    m_overlayGrid->addWidget(panel, 0, 1);
    panel->lower();
    panel->show();
}

// A panel may be leaving from inside its own signal: it goes once that has returned.
void MeetWindow::remove_side_panel(QWidget* panel) {
    if (!panel) return;
    m_overlayGrid->removeWidget(panel);
    panel->hide();
    panel->deleteLater();
}

void MeetWindow::list_cloud_files() {
    clouddiskservice::CloudDiskService::instance()->file_list(
        util::bound(this, [this](const QJsonObject& reply) {
            m_cloudReply = reply;
            const QJsonArray files = reply.value("result").toObject().value("files").toArray();
            qDebug() << "cloud files:" << files.size()
                     << files.at(0).toObject().value("url").toString();
        }));
}

}  // namespace mardusk::velorin::widget
