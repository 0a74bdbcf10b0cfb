/*
 * Runs the page navigator, from reading the page list to carrying out the chosen action on the
 * board. The constructor takes the list once and builds the stack of cells and the button row.
 * Left and right clicks change m_gridIndex, which the stack follows through signals and the label
 * through updateGridLabel(). Cells call back into processPageLabel() and processPageButton(),
 * which act on the board and then close the navigator.
 */
#include "widget/MeetNavigationwidget.h"

#include "util/logger.h"
#include "widget/overlay_exit.h"
#include "widget/styled_widget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>

namespace mardusk::velorin::widget {

// The grid count matches the stack's, which holds pageCount + 1 cells: 11 pages give 1 grid, 12
// pages give 2. The board is used at once and must not be null.
MeetNavigationwidget::MeetNavigationwidget(int pageCount, QWidget* parent,
                                           service::whiteboardsvc* board)
    : QWidget(parent),
      m_board(board),
      m_pageCount(pageCount),
      m_gridCount(pageCount / kNaviCellsPerGrid + 1),
      m_grid(new QGridLayout),
      m_buttonRow(new QHBoxLayout),
      m_logger(util::logger::make("MeetNavigationwidget")) {
    setObjectName("MeetNavigationwidget");
    setStyleSheet("QWidget#MeetNavigationwidget{background-color:rgba(0,0,0,200)}");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    new escape_closes(this, [this] { closeNavigator(); });
    m_pages = m_board->page_list();
    m_stack = new MeetNaviStackWidget(m_pageCount, this);

    // The order of these calls fixes the row: left button, label, right button. addLabel() already
    // reads m_gridIndex and m_gridCount.
    addButton(ButtonType::navi_close);
    addButton(ButtonType::navi_left);
    addLabel();
    addButton(ButtonType::navi_right);
    // A board narrower or lower than the grid scrolls it rather than squeezing its cells.
    auto* scroller = new QScrollArea;
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    // Its scroll bars belong to the dark overlay: a light handle on a clear groove.
    scroller->setStyleSheet(
        "QScrollArea{background:transparent;}"
        "QScrollBar{background:transparent;width:8px;height:8px;margin:0px;}"
        "QScrollBar::handle{background:rgba(255,255,255,110);border-radius:4px;"
        "min-width:20px;min-height:20px;}"
        "QScrollBar::handle:hover{background:rgba(255,255,255,170);}"
        "QScrollBar::add-line,QScrollBar::sub-line{width:0px;height:0px;border:none;}"
        "QScrollBar::add-page,QScrollBar::sub-page{background:transparent;}"
        "QAbstractScrollArea::corner{background:transparent;border:none;}");
    scroller->viewport()->setAutoFillBackground(false);
    // Four cells a row at their spacing need more than the stack's minimum.
    m_stack->setMinimumSize(m_stack->minimumSize().expandedTo(m_stack->minimumSizeHint()));
    // The minimum is now 715 by 400: four columns of 160 with three gaps of 25 exceed 660, while
    // three rows of 100 with two gaps make 350, under 400.
    scroller->setWidget(m_stack);
    m_grid->addWidget(scroller, 1, 0, 3, 4);
    m_grid->addLayout(m_buttonRow, 4, 0, 1, 4);
    connect(this, &MeetNavigationwidget::sig_left_navi_index, m_stack,
            &MeetNaviStackWidget::showGrid, Qt::UniqueConnection);
    connect(this, &MeetNavigationwidget::sig_right_navi_index, m_stack,
            &MeetNaviStackWidget::showGrid, Qt::UniqueConnection);
    m_grid->setContentsMargins(40, 20, 20, 0);
    m_grid->setSpacing(10);
    m_buttonRow->setSpacing(60);
    m_buttonRow->setContentsMargins(0, 0, 0, 0);
    // Gives the buttons, label and scroll area this widget as parent, which then deletes them.
    setLayout(m_grid);
}

// Equal stretches with opposite alignment keep the left and right buttons close to the label
// between them; any other kind goes to the top right corner.
void MeetNavigationwidget::addButton(ButtonType kind) {
    QPushButton* button = make_navi_button(kind);
    m_buttons[kind] = button;
    if (kind == ButtonType::navi_left)
        m_buttonRow->addWidget(button, 1, Qt::AlignRight | Qt::AlignTop);
    else if (kind == ButtonType::navi_right)
        m_buttonRow->addWidget(button, 1, Qt::AlignLeft | Qt::AlignTop);
    else
        m_grid->addWidget(button, 0, 0, 1, 4, Qt::AlignRight);
    connect(button, &QPushButton::clicked, this, [this, kind] { processMessagebtn(kind); });
}

void MeetNavigationwidget::addLabel() {
    m_gridLabel = new QLabel;
    m_gridLabel->setStyleSheet("QLabel{background-color:rgba(0,0,0,0);color:rgb(255,255,255);}");
    m_gridLabel->setFont(QFont("微软雅黑", 16));
    updateGridLabel();
    m_buttonRow->addWidget(m_gridLabel, 2, Qt::AlignHCenter | Qt::AlignTop);
}

QPushButton* MeetNavigationwidget::button(ButtonType kind) const {
    const auto found = m_buttons.find(kind);
    return found == m_buttons.end() ? nullptr : found->second;
}

// Counts from 1 for the reader: index 0 of 3 grids shows 1/3.
void MeetNavigationwidget::updateGridLabel() {
    m_gridLabel->setText(QString::asprintf("%d/%d", m_gridIndex + 1, m_gridCount));
}

// Clamps at both ends: with 3 grids, right at index 2 stays at 2 and left at 0 stays at 0. The
// signal goes out even then.
void MeetNavigationwidget::processMessagebtn(ButtonType kind) {
    switch (kind) {
        case ButtonType::navi_left:
            m_gridIndex = m_gridIndex > 0 ? m_gridIndex - 1 : 0;
            emit sig_left_navi_index(m_gridIndex);
            updateGridLabel();
            break;
        case ButtonType::navi_right:
            m_gridIndex = m_gridIndex < m_gridCount - 1 ? m_gridIndex + 1 : m_gridCount - 1;
            emit sig_right_navi_index(m_gridIndex);
            updateGridLabel();
            break;
        case ButtonType::navi_close:
            closeNavigator();
            break;
        default:
            break;
    }
}

// Passes the cell number itself to the board, so unlike processPageButton() it needs no id from
// the list.
void MeetNavigationwidget::processPageLabel(int cellNumber) {
    if (cellNumber == 0)
        m_board->insert_page_at_front();
    else
        m_board->goto_page(QString::number(cellNumber));
    closeNavigator();
}

// Kinds other than the two cell buttons return without closing the navigator.
void MeetNavigationwidget::processPageButton(ButtonType kind, int cellNumber) {
    if (kind != ButtonType::navi_add_page && kind != ButtonType::navi_delete_page) return;
    // The list was read at opening; pages removed since leave nothing to act on.
    const QString id = pageId(cellNumber);
    if (id.isEmpty()) {
        m_logger->warn(QString("page %1 is no longer in the page list").arg(cellNumber));
    } else if (kind == ButtonType::navi_add_page) {
        m_board->insert_page_after(id);
    } else {
        QMessageBox box(QMessageBox::NoIcon, QString(), "确定要删除当前页面?",
                        QMessageBox::Yes | QMessageBox::No);
        // exec() blocks until there is an answer; without a Yes the page stays, but the navigator
        // still closes.
        if (box.exec() == QMessageBox::Yes) m_board->delete_page(id);
    }
    closeNavigator();
}

// Page 1 is entry 0 of the list. An entry without a string "pageId" also comes back empty and is
// treated as gone.
QString MeetNavigationwidget::pageId(int pageNumber) const {
    if (pageNumber < 1 || pageNumber > m_pages.size()) return {};
    return m_pages.at(pageNumber - 1).toObject().value("pageId").toString();
}

// Only hides the widget and signals; it deletes nothing itself.
void MeetNavigationwidget::closeNavigator() {
    hide();
    emit close_delete_naviwind();
}

void MeetNavigationwidget::paintEvent(QPaintEvent*) {
    paint_styled_background(this);
}

}  // namespace mardusk::velorin::widget
