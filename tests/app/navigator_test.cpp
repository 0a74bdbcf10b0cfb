#include "app/board_tools_fixture.h"
#include "app/panel_fixture.h"

#include "widget/MeetNavigationwidget.h"

#include <QHoverEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace widget = mardusk::velorin::widget;

namespace {

class NavigatorTest : public VLTest::BoardToolTest {
protected:
    // The board answers a list of that many pages, "p1" to "p<count>".
    std::unique_ptr<widget::MeetNavigationwidget> open(int pageCount, int listed = -1) {
        // A negative count lists as many pages as the navigator is opened with. A smaller one
        // leaves cells without a page id: open(5, 2) lists p1 and p2, so cells 3 to 5 have none.
        QJsonArray pages;
        for (int i = 1; i <= (listed < 0 ? pageCount : listed); ++i)
            pages.append(QJsonObject{{"pageId", QString("p%1").arg(i)}});
        // Set before the navigator is built, so the list is in place whenever it is asked for.
        m_engine.page_summaries = QJsonDocument(pages).toJson().toStdString();
        auto navigator =
            std::make_unique<widget::MeetNavigationwidget>(pageCount, nullptr, &m_board);
        // Drops what building the navigator sent; the tests compare the whole list with what a
        // click sends.
        m_engine.calls.clear();
        m_closed = std::make_unique<QSignalSpy>(
            navigator.get(), &widget::MeetNavigationwidget::close_delete_naviwind);
        return navigator;
    }
    // Cell 0 is the front cell and cell n stands for page n. With twelve cells to a grid page, 13
    // is found on grid page 13 / 12 = 1 at place 13 % 12 = 1. The null covers a missing grid page;
    // on an existing one the number must be within its cells.
    static widget::MeetNaviSingleWidget* cell(const widget::MeetNavigationwidget& navigator,
                                              int number) {
        const auto* page = navigator.stack()->gridPage(number / widget::kNaviCellsPerGrid);
        return page ? page->cells().at(number % widget::kNaviCellsPerGrid) : nullptr;
    }
    // Sends the event straight to the widget, so neither a real pointer nor a shown window is
    // needed.
    static void hover(QWidget* widget, QEvent::Type type) {
        QHoverEvent event(type, QPointF(10, 10), QPointF(-1, -1));
        QCoreApplication::sendEvent(widget, &event);
    }
    bool closedOnce() const { return m_closed->count() == 1; }

    // Follows the navigator opened last; earlier counts go with the spy that open() replaces.
    std::unique_ptr<QSignalSpy> m_closed;
};

TEST_F(NavigatorTest, GridPagesHoldTwelveCellsAndTheArrowsStayInRange) {
    // The front cell takes a place of its own: 11 pages make 12 cells and fill one grid page, 12
    // make 13 and spill one cell onto a second, 25 make 26, which is 12 + 12 + 2.
    const struct {
        int pages;
        std::vector<int> cells;
        const char* label;
        const char* afterThreeRights;
    } cases[] = {
        {0, {1}, "1/1", "1/1"},
        {11, {12}, "1/1", "1/1"},
        {12, {12, 1}, "1/2", "2/2"},
        {25, {12, 12, 2}, "1/3", "3/3"},
    };
    for (const auto& c : cases) {
        auto navigator = open(c.pages);
        std::vector<int> cells;
        for (int i = 0; i < navigator->stack()->count(); ++i)
            cells.push_back(static_cast<int>(navigator->stack()->gridPage(i)->cells().size()));
        EXPECT_EQ(cells, c.cells) << c.pages;
        EXPECT_EQ(navigator->gridLabel()->text(), c.label) << c.pages;
        // Already on the first grid page, so the left arrow must change nothing.
        navigator->button(widget::ButtonType::navi_left)->click();
        EXPECT_EQ(navigator->gridLabel()->text(), c.label) << c.pages;
        // Three steps are more than any case has room for, as three grid pages allow two, so at
        // least the last click runs against the end.
        for (int i = 0; i < 3; ++i) navigator->button(widget::ButtonType::navi_right)->click();
        EXPECT_EQ(navigator->gridLabel()->text(), c.afterThreeRights) << c.pages;
        EXPECT_EQ(navigator->stack()->currentIndex(), navigator->gridCount() - 1) << c.pages;
        // Leafing through the grid pages is the navigator's own business: the board hears nothing
        // of it.
        EXPECT_TRUE(m_engine.calls.isEmpty());
    }
    // Numbers run on across grid pages; the front cell shows the add mark instead.
    auto navigator = open(25);
    // 25 / 12 = 2 and 25 % 12 = 1: the second cell of the third grid page.
    EXPECT_EQ(cell(*navigator, 25)->label()->text(), "25");
    EXPECT_TRUE(cell(*navigator, 0)->label()->text().isEmpty());
    EXPECT_FALSE(cell(*navigator, 0)->label()->pixmap(Qt::ReturnByValue).isNull());
}

TEST_F(NavigatorTest, PressingACellGoesThereOrInsertsAtTheFront) {
    // A page's cell sends its number, the front cell another command with an empty argument. Cell
    // 13 lies on the second grid page, so its number must not start again from the grid page's
    // first cell.
    const struct {
        int cell;
        const char* call;
    } cases[] = {
        {7, "sendUICommand(8, 7)"}, {0, "sendUICommand(18, )"}, {13, "sendUICommand(8, 13)"}};
    for (const auto& c : cases) {
        auto navigator = open(25);
        navigator->show();
        // The right button comes first on the same navigator: it must neither send a command nor
        // use up the one closing that is counted below.
        QTest::mouseClick(cell(*navigator, c.cell), Qt::RightButton);
        EXPECT_TRUE(m_engine.calls.isEmpty());
        QTest::mouseClick(cell(*navigator, c.cell), Qt::LeftButton);
        EXPECT_EQ(m_engine.calls, QStringList({c.call})) << c.cell;
        EXPECT_TRUE(closedOnce()) << c.cell;
        EXPECT_TRUE(navigator->isHidden());
    }
}

TEST_F(NavigatorTest, AddAndDeleteActOnTheCellsPageAndClose) {
    auto adding = open(5);
    // The cell's buttons send the page's id from the list, p3, where pressing the cell itself
    // sends a plain number.
    cell(*adding, 3)->button(widget::ButtonType::navi_add_page)->click();
    EXPECT_EQ(m_engine.calls, QStringList({"sendUICommand(19, p3)"}));
    EXPECT_TRUE(closedOnce());

    const struct {
        QMessageBox::StandardButton answer;
        QStringList calls;
    } deletes[] = {{QMessageBox::Yes, {"sendUICommand(20, p4)"}}, {QMessageBox::No, {}}};
    for (const auto& d : deletes) {
        auto deleting = open(5);
        // Armed before the click, because the click does not return until the modal question has
        // been answered.
        VLTest::MessageBoxAnswer answer(d.answer);
        cell(*deleting, 4)->button(widget::ButtonType::navi_delete_page)->click();
        EXPECT_EQ(answer.text(), "确定要删除当前页面?");
        EXPECT_EQ(m_engine.calls, d.calls);
        // Either answer closes the navigator; No just leaves out the command.
        EXPECT_TRUE(closedOnce());
        EXPECT_TRUE(deleting->isHidden());
    }

    auto closing = open(5);
    closing->button(widget::ButtonType::navi_close)->click();
    EXPECT_TRUE(closedOnce());
    EXPECT_TRUE(m_engine.calls.isEmpty());
}

TEST_F(NavigatorTest, APageGoneFromTheListSendsNothingAndCloses) {
    // Opened on five pages while the board lists only two.
    for (auto kind : {widget::ButtonType::navi_add_page, widget::ButtonType::navi_delete_page}) {
        // Cell 4 exists, but the list ends at p2. No message box answer is armed here, so delete
        // has to give up before it asks: a question would hold the test in the box's event loop.
        auto navigator = open(5, 2);
        cell(*navigator, 4)->button(kind)->click();
        EXPECT_TRUE(m_engine.calls.isEmpty());
        EXPECT_TRUE(closedOnce());
        EXPECT_TRUE(navigator->isHidden());
    }
}

// Escape closes the navigator as its close button does, from wherever the keyboard is in it.
TEST_F(NavigatorTest, EscapeClosesIt) {
    auto navigator = open(3);
    navigator->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(navigator.get()));
    // A key press goes to the widget with the focus, so Escape is sent there, or to the navigator
    // itself when nothing in it has the focus.
    QWidget* focused = navigator->focusWidget();
    QTest::keyClick(focused ? focused : navigator.get(), Qt::Key_Escape);
    EXPECT_TRUE(closedOnce());
    EXPECT_TRUE(navigator->isHidden());
    EXPECT_TRUE(m_engine.calls.isEmpty());
}

TEST_F(NavigatorTest, AddAndDeleteShowOnlyWhileHoveringAPage) {
    auto navigator = open(3);
    auto* page = cell(*navigator, 2);
    // The navigator is not shown in this test, so isVisible() would be false throughout;
    // isHidden() tells the buttons' own state.
    EXPECT_TRUE(page->button(widget::ButtonType::navi_add_page)->isHidden());
    EXPECT_TRUE(page->button(widget::ButtonType::navi_delete_page)->isHidden());
    hover(page, QEvent::HoverEnter);
    EXPECT_FALSE(page->button(widget::ButtonType::navi_add_page)->isHidden());
    EXPECT_FALSE(page->button(widget::ButtonType::navi_delete_page)->isHidden());
    hover(page, QEvent::HoverLeave);
    EXPECT_TRUE(page->button(widget::ButtonType::navi_add_page)->isHidden());
    EXPECT_TRUE(page->button(widget::ButtonType::navi_delete_page)->isHidden());

    // The front cell stands for no page: it has no such buttons at all, and the lookup gives null
    // even while it is hovered.
    auto* front = cell(*navigator, 0);
    hover(front, QEvent::HoverEnter);
    EXPECT_EQ(front->button(widget::ButtonType::navi_add_page), nullptr);
    EXPECT_EQ(front->button(widget::ButtonType::navi_delete_page), nullptr);
}

TEST_F(NavigatorTest, Screenshot) {
    QWidget board;
    board.setObjectName("board");
    // White gives the translucent navigator a known blend, 255 - 200 = 55 in each channel. The
    // selector by object name keeps the white off the board's children.
    board.setStyleSheet("QWidget#board{background-color:rgb(255,255,255);}");
    board.resize(1000, 650);
    auto navigator = open(25);
    // Parented and placed before the board is shown, so that showing the board shows it too.
    navigator->setParent(&board);
    navigator->setGeometry(board.rect());
    board.show();
    ASSERT_TRUE(VLTest::wait_until([&] { return cell(*navigator, 11)->isVisible(); }));
    const QImage shot = board.grab().toImage();

    // rgba(0, 0, 0, 200) over white.
    EXPECT_EQ(QColor(shot.pixel(3, 3)), QColor(55, 55, 55));
    const auto at = [&](int number) {
        return cell(*navigator, number)->mapTo(&board, QPoint(0, 0));
    };
    // Cells of 160 by 100 with gaps of 25 give steps of 185 across and 125 down. Cell 4 is below
    // cell 0 and cell 8 below cell 4, so a grid page has rows of four.
    EXPECT_EQ(cell(*navigator, 0)->size(), QSize(160, 100));
    EXPECT_EQ(at(1).x() - at(0).x(), 185);
    EXPECT_EQ(at(4).y() - at(0).y(), 125);
    EXPECT_EQ(at(4).x(), at(0).x());
    EXPECT_EQ(at(8).y() - at(4).y(), 125);
    // One point near the cell's left edge and one further in have different greys. Widget
    // positions are used as image pixels unscaled, which holds at a device pixel ratio of 1.
    EXPECT_EQ(QColor(shot.pixel(at(5) + QPoint(2, 50))), QColor(200, 200, 200));
    EXPECT_EQ(QColor(shot.pixel(at(5) + QPoint(12, 12))), QColor(90, 90, 90));
    // Takes the navigator back from the board, leaving the unique_ptr as its one owner.
    navigator->setParent(nullptr);
}

}  // namespace
