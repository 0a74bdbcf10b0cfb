/*
 * Frames the meeting minutes with a title bar, a loading view and a reload button around a stack
 * of pages. The constructor shows the loading view and starts the load; the minutes view then
 * answers with loaded or load_failed, and the matching slot decides what is visible. The stack
 * holds the minutes as page 0 for the panel's whole life, while a comments page is created as page
 * 1 when asked for and dropped on the way back.
 */
#include "view/meeting_minutes_panel.h"

#include "service/meeting_minutes_service.h"
#include "view/meeting_minutes_comments_view.h"
#include "view/meeting_minutes_view.h"
#include "widget/loadingwidget.h"
#include "widget/panel_style.h"
#include "widget/styled_widget.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>

namespace mardusk::velorin::view {

namespace {

constexpr int kBackButton = 24;

}  // namespace

// The panel and its views share the minutes service through a shared_ptr, so it lives as long as
// the last of them.
meeting_minutes_panel::meeting_minutes_panel(QWidget* parent)
    : QWidget(parent),
      m_service(std::make_shared<service::meeting_minutes_service>()),
      m_grid(new QGridLayout(this)),
      m_back(new QPushButton(this)),
      m_title(new QLabel("会议纪要", this)),
      m_close(new QPushButton("关闭", this)),
      m_reload(new QPushButton("重新加载", this)),
      m_pages(new QStackedLayout),
      m_view(new meeting_minutes_view(m_service, this)) {
    setMaximumWidth(kWidth);
    setStyleSheet("border: 1px solid silver");
    m_grid->setContentsMargins(0, 5, 0, 0);
    m_grid->setRowMinimumHeight(0, kTitleBarHeight);

    m_back->setFixedSize(kBackButton, kBackButton);
    m_back->setStyleSheet(
        "QPushButton { border-image: url(:/assets/back.png); margin-left: 5px; }"
        " QPushButton:hover { border-image: url(:/assets/backSelected.png); }");
    m_back->hide();
    connect(m_back, &QPushButton::clicked, this, &meeting_minutes_panel::on_backbtn_clicked);
    m_title->setStyleSheet("border: none");
    m_close->setStyleSheet(widget::kPanelCloseButtonStyle);
    connect(m_close, &QPushButton::clicked, this, &meeting_minutes_panel::raise_request_close);
    // Back button, title and close button share one grid cell and differ only in alignment, so the
    // title stays centred whether or not the back button is visible.
    m_grid->addWidget(m_back, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->addWidget(m_title, 0, 0, Qt::AlignCenter);
    m_grid->addWidget(m_close, 0, 0, Qt::AlignRight | Qt::AlignVCenter);

    m_grid->addLayout(m_pages, 1, 0);
    connect(m_view, &meeting_minutes_view::loaded, this, &meeting_minutes_panel::on_mm_view_loaded);
    connect(m_view, &meeting_minutes_view::load_failed, this,
            &meeting_minutes_panel::on_view_load_failed);
    m_pages->addWidget(m_view);
    // Shown once the minutes are there (the stack shows its first page).
    m_view->hide();

    m_reload->setStyleSheet(
        "QPushButton { border: none; background: silver; padding: 8px; }"
        " QPushButton:hover { background: rgb(59, 153, 252); color: white; }");
    m_reload->hide();
    connect(m_reload, &QPushButton::clicked, this, &meeting_minutes_panel::reload);
    // Spans the title row and the page row, which centres the button over the whole panel.
    m_grid->addWidget(m_reload, 0, 0, 2, 1, Qt::AlignCenter);

    // Comes after the connections and before load(), so even an answer given during load() finds
    // its slots connected and a loading view to remove.
    show_loading_view();
    m_view->load();
}

QSize meeting_minutes_panel::sizeHint() const {
    return {kWidth, QWidget::sizeHint().height()};
}

void meeting_minutes_panel::paintEvent(QPaintEvent*) {
    widget::paint_styled_background(this);
}

void meeting_minutes_panel::raise_request_close() {
    emit request_close();
}

// m_loading is also the flag for a load in progress: while it is set, a second call adds nothing,
// so there is at most one loading view.
void meeting_minutes_panel::show_loading_view() {
    if (m_loading) return;
    m_loading = new widget::loadingwidget(this);
    m_grid->addWidget(m_loading, 1, 0);
    m_loading->show();
}

void meeting_minutes_panel::hide_loading_view() {
    if (!m_loading) return;
    m_grid->removeWidget(m_loading);
    // Gone from the screen now, not at the next deferred deletion.
    m_loading->hide();
    m_loading->deleteLater();
    // Cleared at once, though the widget is deleted later, so the next show_loading_view() creates
    // a fresh one.
    m_loading = nullptr;
}

// The minutes view was hidden by the constructor or by a failed load, so it is shown again here
// before the stack turns to it. The loading view goes last, when the page behind it is ready.
void meeting_minutes_panel::on_mm_view_loaded() {
    m_reload->hide();
    m_view->show();
    switch_to_mm_view();
    hide_loading_view();
}

void meeting_minutes_panel::on_view_load_failed() {
    m_reload->show();
    m_view->hide();
    hide_loading_view();
}

void meeting_minutes_panel::on_comment_view_loaded() {
    m_reload->hide();
    hide_loading_view();
}

// Swaps the reload button for the loading view, then loads again if the minutes are the current
// page. The button returns if that load fails too.
void meeting_minutes_panel::reload() {
    m_reload->hide();
    show_loading_view();
    if (m_pages->currentWidget() == m_view) m_view->load();
}

// Goes back to the minutes and discards the second page, if there is one. Removing it frees index
// 1 for the next comments page; widget(1) is null when only the minutes are there.
void meeting_minutes_panel::switch_to_mm_view() {
    m_back->hide();
    m_title->setText("会议纪要");
    m_pages->setCurrentIndex(0);
    if (QWidget* comments = m_pages->widget(1)) {
        m_pages->removeWidget(comments);
        comments->deleteLater();
    }
}

void meeting_minutes_panel::switch_to_comments_view(const QString&, const QString& nodetitle) {
    m_back->show();
    m_title->setText(nodetitle);
    auto* comments = new meeting_minutes_comments_view(m_service, this);
    connect(comments, &meeting_minutes_comments_view::loaded, this,
            &meeting_minutes_panel::on_comment_view_loaded);
    connect(comments, &meeting_minutes_comments_view::load_failed, this,
            &meeting_minutes_panel::on_view_load_failed);
    // Becomes index 1 because the minutes are the only other page, switch_to_mm_view() having
    // removed any earlier one.
    m_pages->addWidget(comments);
    m_pages->setCurrentIndex(1);
    show_loading_view();
}

void meeting_minutes_panel::switch_to_details_view(const QString&, const QString& nodetitle) {
    m_back->show();
    m_title->setText(nodetitle);
    m_pages->setCurrentIndex(1);
}

// Leaving a page that is still loading must take its loading view along, as it would otherwise
// stay in front of the minutes.
void meeting_minutes_panel::on_backbtn_clicked() {
    hide_loading_view();
    switch_to_mm_view();
}

}  // namespace mardusk::velorin::view
