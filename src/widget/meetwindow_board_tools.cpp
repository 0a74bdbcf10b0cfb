// The meeting window's drawing and page tools: the brush menu, the page bar, the single view's
// pager, the page navigator and the text-block editor.
#include "widget/meetwindow.h"

#include "menu/BrushMenu.h"
#include "menu/PageNavigationMenu.h"
#include "menu/operate_permission.h"
#include "core/log/log_gate.h"
#include "util/image_helpers.h"
#include "util/logger.h"
#include "widget/MeetNavigationwidget.h"
#include "widget/commandbar.h"
#include "widget/glcanvas.h"
#include "widget/meetnavigationbar.h"
#include "widget/meettoolbar.h"
#include "widget/overlay_exit.h"
#include "widget/text_block_file_name.h"
#include "widget/textinput_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>

namespace mardusk::velorin::widget {

namespace {

// What a new text block starts with: black text at 40 px over the board's light background.
const char* const kNewTextColor = "#00000000";
const char* const kNewTextBackground = "#00f2f2f2";
constexpr int kNewTextPixelSize = 40;

// The text block's picture, written where every participant derives the same name.
QPixmap render_text_block(const QString& text, const QString& color, const QString& bg_color,
                          int font_size) {
    const QString file = text_block_file_name(text, QColor(color), QColor(bg_color), font_size);
    return util::render_text_block_pixmap(file, text, font_size, color, bg_color);
}

// A participant's block past the bound is never laid out: it shows as refused, and the log says
// so with its size. A flood of such blocks writes a few lines and then a count.
bool refused_text_block(const QString& id, const QString& text, const QString& color,
                        const QString& bg_color, int font_size) {
    if (text.size() <= util::kMaxTextBlockChars) return false;
    static const auto logger = util::logger::make("text_block");
    static VLCore::Log::LogGate gate;
    if (const auto note = gate.admit())
        logger->warn(QString("text block %1 of %2 characters refused, more than %3")
                         .arg(id)
                         .arg(text.size())
                         .arg(util::kMaxTextBlockChars) +
                     QString::fromStdString(*note));
    util::render_refused_text_block_pixmap(
        text_block_file_name(text, QColor(color), QColor(bg_color), font_size), bg_color);
    return true;
}

}  // namespace

void MeetWindow::make_board_tools() {
    m_navigationBar = new MeetNavigationBar(nullptr);
    // Owned by the window from the start: both float over the board only now and then.
    m_brushMenu = new BrushMenu(this, m_board);
    m_pageMenu = new PageNavigationMenu(this, PageNavigationMenu::kDocumentLayout, m_board);
    new escape_closes(m_brushMenu, [this] { on_close_popup_menus(); });
    connect(m_brushMenu, &BrushMenu::penKindChanged, this, [this] {
        restyle_main_pen_button();
        restyle_single_pen_button();
    });
}

MeetNavigationwidget* MeetWindow::navigator_overlay() const {
    return m_navigatorOverlay;
}

void MeetWindow::fill_navigation_bar() {
    CommandBar* bar = m_navigationBar->commandBar();
    bar->add_button(create_button_info(ButtonType::page_prev));
    bar->add_label(create_label_info(LabelType::page_counter));
    bar->add_button(create_button_info(ButtonType::page_next));
    bar->add_button(create_button_info(ButtonType::page_new));
    bar->use_row_layout();
    // A theme chosen here sets the pen, then the background, and reports neither change; one
    // applied by the engine reports the background.
    const auto follow = [this] { m_navigationBar->follow_board(m_board->background_color()); };
    connect(m_board, &service::whiteboardsvc::background_color_changed, this, follow,
            Qt::QueuedConnection);
    connect(m_board, &service::whiteboardsvc::penstyle_changed, this, follow, Qt::QueuedConnection);
    follow();
}

void MeetWindow::lay_out_board_tools() {
    auto* navigationRow = new QHBoxLayout;
    navigationRow->addStretch();
    navigationRow->addWidget(m_navigationBar);
    m_overlayGrid->addLayout(navigationRow, 0, 0, 1, 1, Qt::AlignBottom);
    m_pageMenu->hide();
    m_brushMenu->hide();
    restyle_main_pen_button();
    restyle_single_pen_button();
}

void MeetWindow::connect_board_tools() {
    connect(m_board, &service::whiteboardsvc::on_update_text_block_received, this,
            &MeetWindow::on_update_text_block_received, Qt::QueuedConnection);
    connect(m_board, &service::whiteboardsvc::on_new_text_block_received, this,
            &MeetWindow::on_new_text_block_received, Qt::QueuedConnection);
    connect(m_board, &service::whiteboardsvc::on_font_size_changed, this,
            &MeetWindow::handle_font_size_changed, Qt::QueuedConnection);
}

void MeetWindow::close_brush_menu_on_canvas_input() {
    // Input on the board closes the brush menu before the stroke begins; a second entry into
    // the room must not connect twice.
    for (glcanvas* board : m_canvas->findChildren<glcanvas*>())
        connect(board, &glcanvas::on_input_begin, this, &MeetWindow::on_close_popup_menus,
                static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::UniqueConnection));
}

void MeetWindow::on_close_popup_menus() {
    m_brushMenu->hide();
    m_overlayGrid->removeWidget(m_brushMenu);
}

void MeetWindow::place_brush_menu() {
    m_overlayGrid->removeWidget(m_brushMenu);
    m_overlayGrid->addWidget(m_brushMenu, 0, 0, Qt::AlignHCenter | Qt::AlignTop);
    m_brushMenu->raise();
}

void MeetWindow::toggle_brush_menu() {
    place_brush_menu();
    m_brushMenu->setVisible(!m_brushMenu->isVisible());
}

void MeetWindow::show_brush_menu_in_single_view() {
    CommandBar* bar = m_singleViewToolBar->middle_bar();
    place_brush_menu();
    CommandWidget* pen = button(bar, ButtonType::pen);
    if (pen->isChecked()) {
        button(bar, ButtonType::single_eraser)->setChecked(false);
        m_board->set_edit_mode(service::whiteboardsvc::kInkEditMode);
    } else {
        pen->setChecked(true);
    }
    m_brushMenu->show();
}

void MeetWindow::apply_pen_kind(CommandWidget* pen) {
    restyle_pen_button(pen, m_brushMenu->penKind());
}

void MeetWindow::restyle_main_pen_button() {
    apply_pen_kind(button(m_mainToolBar->middle_bar(), ButtonType::pen_menu));
}

void MeetWindow::restyle_single_pen_button() {
    apply_pen_kind(button(m_singleViewToolBar->middle_bar(), ButtonType::pen));
}

void MeetWindow::show_page_counter() {
    // The engine reports the page shown before the topic's page list has come: a board has at
    // least the page it shows, so a smaller total is one not known yet and is left out.
    const QString text = m_currentPage <= 0 ? QString()
                         : m_pageCount < m_currentPage
                             ? QString::asprintf("%d  ", m_currentPage)
                             : QString::asprintf("%d/%d  ", m_currentPage, m_pageCount);
    m_navigationBar->commandBar()->find_label(LabelType::page_counter)->setText(text);
}

void MeetWindow::show_single_view_pager() {
    m_pageMenu->setPageLabel(m_singleViewPage, m_singleViewPageCount);
    m_overlayGrid->addWidget(m_pageMenu, 0, 0, Qt::AlignHCenter | Qt::AlignBottom);
    on_close_popup_menus();
    show_bar(m_navigationBar, false);
    m_pageMenu->setVisible(m_singleViewType != service::single_view_image &&
                           m_singleViewType != service::single_view_live_video);
    // Made before the canvas came into the window: without this the canvas covers it.
    m_pageMenu->raise();
}

void MeetWindow::hide_single_view_pager() {
    m_overlayGrid->removeWidget(m_pageMenu);
    m_pageMenu->hide();
    m_brushMenu->hide();
}

void MeetWindow::open_navigator() {
    close_popups();
    m_pageCount = m_board->page_count();
    // A status that shows the tool bar again may let the user open a second one.
    if (m_navigatorOverlay) m_navigatorOverlay->deleteLater();
    m_navigatorOverlay = new MeetNavigationwidget(m_pageCount, nullptr, m_board);
    m_overlayGrid->addWidget(m_navigatorOverlay, 0, 0);
    m_navigatorOverlay->show();
    // The navigator takes the tool bar's place and turns the pages while it is open: the page
    // bar under its arrows would only lie in their way.
    for (QWidget* bar :
         {static_cast<QWidget*>(m_mainToolBar), static_cast<QWidget*>(m_navigationBar)}) {
        m_barsAfterNavigator.emplace(bar, !bar->isHidden());
        bar->hide();
    }
    connect(m_navigatorOverlay, &MeetNavigationwidget::close_delete_naviwind, this,
            &MeetWindow::on_close_navipage, Qt::QueuedConnection);
}

void MeetWindow::on_close_navipage() {
    if (m_navigatorOverlay) m_navigatorOverlay->deleteLater();
    m_navigatorOverlay = nullptr;
    for (const auto& [bar, shown] : m_barsAfterNavigator) bar->setVisible(shown);
    m_barsAfterNavigator.clear();
}

void MeetWindow::show_bar(QWidget* bar, bool shown) {
    // Under the open navigator the bar waits for it to close.
    if (m_navigatorOverlay)
        m_barsAfterNavigator[bar] = shown;
    else
        bar->setVisible(shown);
}

void MeetWindow::open_text_input() {
    if (!can_operate()) {
        refuse(QString::fromUtf8(kPresenterOnlyTip));
        return;
    }
    textinput_dialog dialog(this, false, QString(), QString(), QString::fromUtf8(kNewTextColor),
                            QString::fromUtf8(kNewTextBackground), kNewTextPixelSize, QString(),
                            m_board);
    dialog.exec();
}

void MeetWindow::on_new_text_block_received(QString id, QString text, QString color, QString bg_color,
                                            int font_size) {
    if (!refused_text_block(id, text, color, bg_color, font_size))
        render_text_block(text, color, bg_color, font_size);
}

void MeetWindow::handle_font_size_changed(QString id, QString text, QString color, QString bg_color,
                                          int font_size, QString targetid) {
    const QPixmap picture = render_text_block(text, color, bg_color, font_size);
    if (picture.isNull()) {
        m_logger->info(QStringLiteral("text block %1 too large to draw, not resized").arg(id));
        return;
    }
    m_board->update_text_block(id, text, color, bg_color, font_size, picture.size(), targetid);
}

void MeetWindow::on_update_text_block_received(QString id, QString text, QString color,
                                               QString bg_color, int font_size, QString targetid) {
    // A refused block is not opened for editing: the editor would lay it out whole.
    if (refused_text_block(id, text, color, bg_color, font_size)) return;
    textinput_dialog dialog(this, true, id, text, color, bg_color, font_size, targetid, m_board);
    dialog.exec();
}

}  // namespace mardusk::velorin::widget
