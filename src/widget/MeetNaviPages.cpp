/*
 * Builds the navigator's grid of cells and turns mouse input on them into calls on the navigator.
 * The stack splits the cells into grid pages, a grid page creates its cells, and a cell works out
 * its number from its place and its grid's index. Presses and button clicks leave a cell through
 * two std::function handlers that its constructor points at the navigator, so that pointer must
 * stay valid for as long as the cells take input.
 */
#include "widget/MeetNaviPages.h"

#include "widget/MeetNavigationwidget.h"
#include "widget/button_info.h"
#include "widget/styled_widget.h"

#include <QDebug>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace mardusk::velorin::widget {

// Takes only the style and tooltip from the button info. The button has no parent yet, so the
// caller must put it in a layout that gives it one.
QPushButton* make_navi_button(ButtonType kind) {
    const auto info = create_button_info(kind);
    auto* button = new QPushButton;
    button->setStyleSheet(info->style());
    button->setToolTip(info->tooltip());
    return button;
}

// Numbers run on across grids: cell 2 of grid 1 is 2 + 12 * 1 = 14. The number must be set before
// the first isFrontCell() call in the body.
MeetNaviSingleWidget::MeetNaviSingleWidget(int cellIndex, int gridIndex,
                                           MeetNavigationwidget* navigator, QWidget* parent)
    : QWidget(parent),
      m_cellIndex(cellIndex),
      m_gridIndex(gridIndex),
      m_cellNumber(cellIndex + kNaviCellsPerGrid * gridIndex),
      m_grid(new QGridLayout) {
    m_grid->setContentsMargins(5, 5, 5, 5);
    setObjectName("MeetNaviSingleWidget");
    setFixedSize(kWidth, kHeight);
    setStyleSheet(
        "QWidget#MeetNaviSingleWidget{background-color:rgb(90,90,90);border-style:solid;"
        "border-color:rgb(200,200,200);border-width:5px;}"
        "QWidget#MeetNaviSingleWidget:hover{background-color:rgb(255,255,255);}");
    // Makes Qt send the HoverEnter and HoverLeave events that event() relies on.
    setAttribute(Qt::WA_Hover);
    // The front cell only inserts a page: it keeps neither button.
    if (!isFrontCell()) addButton(ButtonType::navi_delete_page, 0, 0);
    addLabel();
    if (!isFrontCell()) addButton(ButtonType::navi_add_page, 3, 3);
    setLayout(m_grid);
    setButtonHandler(
        [navigator](ButtonType kind, int cell) { navigator->processPageButton(kind, cell); });
    setLabelHandler([navigator](int cell) { navigator->processPageLabel(cell); });
}

void MeetNaviSingleWidget::addButton(ButtonType kind, int row, int column) {
    QPushButton* button = make_navi_button(kind);
    m_buttons[kind] = button;
    // An explicit hide survives the showing of the cell, so the button waits for a hover.
    button->hide();
    m_grid->addWidget(button, row, column);
    connect(button, &QPushButton::clicked, this, [this, kind] {
        qDebug() << (kind == ButtonType::navi_add_page ? "Page_Add  :" : "Page_Del : ")
                 << m_cellNumber;
        if (m_buttonHandler) m_buttonHandler(kind, m_cellNumber);
    });
}

// A plain QLabel ignores mouse presses, so a press on the number passes on to the cell and chooses
// it.
void MeetNaviSingleWidget::addLabel() {
    m_label = new QLabel;
    QFont font("微软雅黑", 16, 80);
    m_label->setFont(font);
    if (isFrontCell()) {
        m_label->setStyleSheet("QLabel{background-color:rgba(0,0,0,0)}");
        m_label->setPixmap(QPixmap(":/assets/naviwin_add_blue.png"));
    } else {
        // A radius of 17 on a 35-pixel square rounds the label to a disc.
        m_label->setStyleSheet(
            "QLabel{min-width:35px;max-width:35px;min-height:35px;max-height:35px;"
            "border-radius:17px;background-color:rgb(130,130,130);}");
        m_label->setText(tr("%1").arg(m_cellNumber));
        m_label->setAlignment(Qt::AlignCenter);
    }
    m_grid->addWidget(m_label, 1, 1, Qt::AlignCenter);
}

// Null for a kind that was not added, as for both kinds on the front cell.
QPushButton* MeetNaviSingleWidget::button(ButtonType kind) const {
    const auto found = m_buttons.find(kind);
    return found == m_buttons.end() ? nullptr : found->second;
}

void MeetNaviSingleWidget::setButtonHandler(std::function<void(ButtonType, int)> handler) {
    m_buttonHandler = std::move(handler);
}

void MeetNaviSingleWidget::setLabelHandler(std::function<void(int)> handler) {
    m_labelHandler = std::move(handler);
}

bool MeetNaviSingleWidget::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverLeave:
            // The front cell's map is empty, so hovering changes no button there.
            for (auto& [kind, button] : m_buttons)
                button->setVisible(event->type() == QEvent::HoverEnter);
            break;
        // Acts on the press, not the release; the second press of a double click has its own event
        // type and does not choose again.
        case QEvent::MouseButtonPress: {
            const auto button = static_cast<QMouseEvent*>(event)->button();
            if (button == Qt::LeftButton)
                choose();
            else if (button == Qt::RightButton)
                qDebug() << "右键按下";
            break;
        }
        default:
            break;
    }
    return QWidget::event(event);
}

void MeetNaviSingleWidget::choose() {
    if (isFrontCell())
        qDebug() << "新增页:" << m_cellNumber;
    else
        qDebug() << tr("Page_label:%1").arg(m_cellNumber);
    if (m_labelHandler) m_labelHandler(m_cellNumber);
}

// A QWidget subclass does not draw its style-sheet background by itself, so it is painted here.
void MeetNaviSingleWidget::paintEvent(QPaintEvent*) {
    paint_styled_background(this);
}

// Needs a cellCount of at most 12, or its numbers would run into the next grid's. Cells fill row
// by row: i = 6 lands in row 1, column 2.
MeetNaviPageWidget::MeetNaviPageWidget(int cellCount, int gridIndex,
                                       MeetNavigationwidget* navigator, QWidget* parent)
    : QWidget(parent) {
    setObjectName("MeetNaviPageWidget");
    setStyleSheet("QWidget#MeetNaviPageWidget{background-color:rgba(0,0,0,0)}");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(25);
    // A short last page keeps the full pages' places, packed at the top.
    grid->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    for (int column = 0; column < kNaviColumns; ++column)
        grid->setColumnMinimumWidth(column, MeetNaviSingleWidget::kWidth);
    for (int row = 0; row < kNaviCellsPerGrid / kNaviColumns; ++row)
        grid->setRowMinimumHeight(row, MeetNaviSingleWidget::kHeight);
    for (int i = 0; i < cellCount; ++i) {
        auto* cell = new MeetNaviSingleWidget(i, gridIndex, navigator);
        m_cells[i] = cell;
        grid->addWidget(cell, i / kNaviColumns, i % kNaviColumns);
    }
}

void MeetNaviPageWidget::paintEvent(QPaintEvent*) {
    paint_styled_background(this);
}

// 25 pages give 26 cells: two full grids and a rest of 2, so three grids in all. 11 pages give 12
// cells, which fill one grid exactly and add no empty one.
MeetNaviStackWidget::MeetNaviStackWidget(int pageCount, MeetNavigationwidget* navigator,
                                         QWidget* parent)
    : QStackedWidget(parent) {
    const int cellCount = pageCount + 1;
    const int fullGrids = cellCount / kNaviCellsPerGrid;
    const int rest = cellCount % kNaviCellsPerGrid;
    setObjectName("MeetNaviStackWidget");
    setStyleSheet("QWidget#MeetNaviStackWidget{background-color:rgba(0,0,0,0)}");
    setMinimumSize(660, 400);
    for (int index = 0; index < fullGrids; ++index)
        addWidget(new MeetNaviPageWidget(kNaviCellsPerGrid, index, navigator));
    if (rest > 0) addWidget(new MeetNaviPageWidget(rest, fullGrids, navigator));
}

// Null when the index is out of range.
MeetNaviPageWidget* MeetNaviStackWidget::gridPage(int index) const {
    return qobject_cast<MeetNaviPageWidget*>(widget(index));
}

void MeetNaviStackWidget::showGrid(int index) {
    qDebug() << "showGrid" << index;
    setCurrentIndex(index);
}

void MeetNaviStackWidget::paintEvent(QPaintEvent*) {
    paint_styled_background(this);
}

}  // namespace mardusk::velorin::widget
