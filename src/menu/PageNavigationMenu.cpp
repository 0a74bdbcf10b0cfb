/*
 * Builds a pager widget that turns board or document pages through the board service and keeps a
 * "current/total" label. The kind given to the constructor fixes the layout, while flip mode can
 * later switch the board layout over to document pages. The board's two page signals feed two
 * separate pairs of numbers, and showPages() displays the pair that showsDocumentPages() selects.
 * Board-layout clicks ask user_may_operate() before they reach the board. A layout has to be built
 * before page numbers can be shown, since it creates the label that setPageLabel() writes to.
 */
#include "menu/PageNavigationMenu.h"

#include "menu/operate_permission.h"
#include "widget/styled_widget.h"

#include <QApplication>
#include <QDebug>
#include <QDesktopWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace mardusk::velorin::widget {

namespace {

const char* const kDocumentButtonStyle =
    "QPushButton{min-width:36px;max-width:36px;min-height:36px;max-height:36px;"
    "border-image:url(:/assets/%1);}"
    "QPushButton:hover{border-image:url(:/assets/%2);}"
    "QPushButton:pressed{border-image:url(:/assets/%2);}";
const char* const kBoardButtonStyle =
    "QPushButton{min-width:16px;max-width:16px;min-height:16px;max-height:16px;"
    "border-image:url(:/assets/%1);}"
    "QPushButton:hover{border-image:url(:/assets/%2);}"
    "QPushButton:pressed{border-image:url(:/assets/%2);}";

// The second file name replaces both %2 marks of the template, so hover and pressed look alike.
// The button starts without a parent; adding it to the menu's layout gives it one, and with it an
// owner.
QPushButton* pager_button(const char* style, const QString& icon, const QString& active) {
    auto* button = new QPushButton;
    button->setStyleSheet(QString(style).arg(icon, active));
    button->setFlat(true);
    return button;
}

qreal device_pixel_ratio() {
    return QApplication::desktop()->devicePixelRatioF();
}

QString page_text(int current, int total) {
    return QString::asprintf("%d/%d", current, total);
}

}  // namespace

PageNavigationMenu::PageNavigationMenu(QWidget* parent, int kind, service::whiteboardsvc* board)
    : QWidget(parent), m_board(board), m_kind(kind) {
    // The width limit shrinks as the pixel ratio grows: a ratio of 2 gives 200, and 1.5 gives 266
    // once the cast drops the fraction. The height limit does not scale.
    setMaximumSize(static_cast<int>(400 / device_pixel_ratio()), 300);
    setObjectName("PageNavigationMenu");
    setStyleSheet("QWidget#PageNavigationMenu{background-color:rgba(255,255,255,0);}");
    // A direct connection runs the slot inside the board's emit, so the stored numbers are up to
    // date by the time the emitting call goes on.
    connect(m_board, &service::whiteboardsvc::on_page_number_changed, this,
            &PageNavigationMenu::update_page_number, Qt::DirectConnection);
    connect(m_board, &service::whiteboardsvc::on_doc_page_number_changed, this,
            &PageNavigationMenu::update_doc_page_number, Qt::DirectConnection);
    if (m_kind == kDocumentLayout)
        buildDocumentLayout();
    else
        buildBoardLayout();
}

void PageNavigationMenu::buildDocumentLayout() {
    auto* box = new QHBoxLayout(this);
    m_previousButton = pager_button(kDocumentButtonStyle, "prev_black.png", "prev_blue.png");
    m_nextButton = pager_button(kDocumentButtonStyle, "next_black.png", "next_blue.png");
    m_previousButton->setCheckable(true);
    m_nextButton->setCheckable(true);
    connect(m_previousButton, &QPushButton::clicked, this, &PageNavigationMenu::goto_prev_page_doc);
    connect(m_nextButton, &QPushButton::clicked, this, &PageNavigationMenu::goto_next_page_doc);
    m_pageLabel = new QLabel("0/0");
    m_pageLabel->setStyleSheet("color:blue");
    QFont font = m_pageLabel->font();
    font.setPointSize(12);
    m_pageLabel->setFont(font);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    box->addWidget(m_previousButton);
    box->addWidget(m_pageLabel);
    box->addWidget(m_nextButton);
    box->setSpacing(static_cast<int>(60 / device_pixel_ratio()));
    box->setAlignment(Qt::AlignCenter);
    showPages();
}

void PageNavigationMenu::buildBoardLayout() {
    auto* box = new QVBoxLayout(this);
    box->setSpacing(20);
    m_previousButton = pager_button(kBoardButtonStyle, "PrevPage.png", "PrevPageS.png");
    m_previousButton->setToolTip("上一页");
    m_previousButton->setCheckable(true);
    connect(m_previousButton, &QPushButton::clicked, this, &PageNavigationMenu::goto_prev_page);
    m_nextButton = pager_button(kBoardButtonStyle, "NextPage.png", "NextPageS.png");
    m_nextButton->setToolTip("下一页");
    m_nextButton->setCheckable(true);
    connect(m_nextButton, &QPushButton::clicked, this, &PageNavigationMenu::goto_next_page);
    m_newPageButton = pager_button(kBoardButtonStyle, "NewPage.png", "NewPageS.png");
    m_newPageButton->setToolTip("新建页");
    connect(m_newPageButton, &QPushButton::clicked, this, &PageNavigationMenu::new_page);
    m_pageLabel = new QLabel("0/0");
    m_pageLabel->setAlignment(Qt::AlignCenter);
    box->addWidget(m_previousButton, 0, Qt::AlignTop);
    box->addWidget(m_pageLabel);
    box->addWidget(m_nextButton, 0, Qt::AlignTop);
    box->addWidget(m_newPageButton, 0, Qt::AlignTop);
    box->setAlignment(Qt::AlignCenter);
    // The margins are left, top, right, bottom; only kind 0 is inset, and other board-layout kinds
    // sit flush with their surroundings.
    if (m_kind == 0)
        box->setContentsMargins(20, 100, 30, 20);
    else
        box->setContentsMargins(0, 0, 0, 0);
}

void PageNavigationMenu::setPageLabel(int current, int total) {
    m_pageLabel->setText(page_text(current, total));
}

// Decides both which numbers are shown and which updates redraw the label. Kind 2 shows document
// pages even with flip mode off.
bool PageNavigationMenu::showsDocumentPages() const {
    return m_kind == kDocumentLayout || m_flipMode;
}

void PageNavigationMenu::showPages() {
    if (showsDocumentPages())
        setPageLabel(m_documentPage, m_documentPageCount);
    else
        setPageLabel(m_boardPage, m_boardPageCount);
}

// The board numbers are stored even while document pages are on show, but the label is then left
// alone.
void PageNavigationMenu::update_page_number(int iCur, int iTotal) {
    m_boardPage = iCur;
    m_boardPageCount = iTotal;
    if (!showsDocumentPages()) showPages();
}

void PageNavigationMenu::update_doc_page_number(int iCur, int iTotal) {
    m_documentPage = iCur;
    m_documentPageCount = iTotal;
    if (showsDocumentPages()) showPages();
}

void PageNavigationMenu::setFlipMode(bool on) {
    m_flipMode = on;
    // Leaving flip mode asks the board for its present numbers instead of relying on the last
    // signal. Entering it needs no query: the label shows the document numbers stored last, or 0/0
    // if none came.
    if (!on) {
        m_boardPage = m_board->current_page();
        m_boardPageCount = m_board->page_count();
    }
    showPages();
}

// Missing or non-numeric page fields become 0, and a missing title becomes empty. Going through
// QVariant lets "flip_allowed" be a boolean, a number or a numeric string: true, 1 and "1" all
// allow flipping, while 0 or a missing key does not.
void PageNavigationMenu::loadPageInfo(const QJsonObject& info) {
    m_title = info.value("title").toString();
    m_documentPage = info.value("current_page_no").toInt();
    m_documentPageCount = info.value("page_count_no").toInt();
    m_flipAllowed = info.value("flip_allowed").toVariant().toInt() != 0;
    m_flipMode = true;
    showPages();
}

void PageNavigationMenu::exit_meeting() {
    emit on_exit_meeting();
}

void PageNavigationMenu::goto_prev_page_doc(bool) {
    m_board->goto_prev_doc_page();
}

void PageNavigationMenu::goto_next_page_doc(bool) {
    m_board->goto_next_doc_page();
}

void PageNavigationMenu::goto_prev_page(bool) {
    turn(-1);
}

void PageNavigationMenu::goto_next_page(bool) {
    turn(1);
}

void PageNavigationMenu::turn(int step) {
    QPushButton* used = step < 0 ? m_previousButton : m_nextButton;
    if (!user_may_operate()) {
        show_refusal_tip(used);
        return;
    }
    qDebug() << __FILE__ << __LINE__ << (step < 0 ? "GOTO PREVIOUS PAGE" : "GOTO NEXT PAGE");
    if (!m_flipMode) {
        step < 0 ? m_board->goto_prev_page() : m_board->goto_next_page();
        return;
    }
    // The label moves before the board is asked, so at 3/10 a next step shows 4/10 at once. Keep
    // this order: if the board reports the new page during the call, update_doc_page_number()
    // stores an absolute number, and adding the step afterwards would count the turn twice.
    m_documentPage += step;
    showPages();
    step < 0 ? m_board->goto_prev_doc_page() : m_board->goto_next_doc_page();
}

void PageNavigationMenu::new_page(bool) {
    if (!user_may_operate()) {
        show_refusal_tip(m_newPageButton);
        return;
    }
    // In flip mode a permitted click does nothing, because the buttons then act on a document and
    // not on the board.
    if (!m_flipMode) m_board->new_page();
}

void PageNavigationMenu::paintEvent(QPaintEvent*) {
    paint_styled_background(this);
}

}  // namespace mardusk::velorin::widget
