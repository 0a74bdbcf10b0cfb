#include "app/board_tools_fixture.h"
#include "app/panel_fixture.h"

#include "menu/PageNavigationMenu.h"
#include "menu/operate_permission.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace widget = mardusk::velorin::widget;

namespace {

class DocumentPagerTest : public VLTest::BoardToolTest {
protected:
    // m_board belongs to the base class, so it is there before the pager and goes after it.
    widget::PageNavigationMenu m_pager{nullptr, widget::PageNavigationMenu::kDocumentLayout,
                                       &m_board};
};

TEST_F(DocumentPagerTest, ShowsTheDocumentsPagesWhateverTheBoardDoes) {
    EXPECT_EQ(m_pager.pageLabel()->text(), "0/0");
    // The document layout has no button for a new page; the accessor gives null.
    EXPECT_EQ(m_pager.newPageButton(), nullptr);
    emit m_board.on_doc_page_number_changed(3, 12);
    EXPECT_EQ(m_pager.pageLabel()->text(), "3/12");
    // This is the board's own count, which the document layout must pass over: 3/12 stays.
    m_board.update_page_number(1, 4);
    EXPECT_EQ(m_pager.pageLabel()->text(), "3/12");
    m_pager.setPageLabel(7, 9);
    EXPECT_EQ(m_pager.pageLabel()->text(), "7/9");
}

TEST_F(DocumentPagerTest, ArrowsTurnTheDocument) {
    m_pager.nextButton()->click();
    m_pager.previousButton()->click();
    // 9 turns a document forward and 10 back; the board layout sends 6 and 7 for the same two
    // arrows.
    EXPECT_EQ(m_engine.calls, QStringList({"sendUICommand(9, )", "sendUICommand(10, )"}));
}

TEST_F(DocumentPagerTest, Screenshot) {
    QWidget board;
    board.setStyleSheet("QWidget#board{background-color:rgb(255,255,255);}");
    board.setObjectName("board");
    board.resize(900, 500);
    // Bottom and centre in the one grid cell put the page label in the middle of the board, 450 of
    // 900, which is checked below to within 2 pixels.
    auto* grid = new QGridLayout(&board);
    m_pager.setParent(&board);
    grid->addWidget(&m_pager, 0, 0, Qt::AlignBottom | Qt::AlignHCenter);
    emit m_board.on_doc_page_number_changed(3, 12);
    board.show();
    ASSERT_TRUE(VLTest::wait_until([&] { return m_pager.isVisible(); }));
    const QImage shot = board.grab().toImage();

    EXPECT_LE(m_pager.width(), 400);
    EXPECT_EQ(m_pager.previousButton()->size(), QSize(36, 36));
    EXPECT_EQ(m_pager.nextButton()->size(), QSize(36, 36));
    const QRect label(m_pager.pageLabel()->mapTo(&board, QPoint(0, 0)),
                      m_pager.pageLabel()->size());
    // The arrows stand on either side of the label, previous on the left.
    EXPECT_LT(m_pager.previousButton()->mapTo(&board, QPoint(0, 0)).x(), label.left());
    EXPECT_GT(m_pager.nextButton()->mapTo(&board, QPoint(0, 0)).x(), label.right());
    EXPECT_NEAR(label.center().x(), board.width() / 2, 2);
    // Counts exact blue, so the softened edges of the digits do not count; more than ten such
    // pixels show that the text itself is blue.
    int blue = 0;
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x)
            if (QColor(shot.pixel(x, y)) == QColor(0, 0, 255)) ++blue;
    EXPECT_GT(blue, 10);
    // The pager is a member of the fixture and not on the heap, so the board must not be its
    // parent when it is destroyed: a parent deletes its children.
    m_pager.setParent(nullptr);
}

// The board layout checks the presenter rule; the document pager never does.
using PagerPermissionTest = VLTest::BoardToolRoomTest;

TEST_F(PagerPermissionTest, AnAttendeeUnderPermissionControlIsRefused) {
    // Role 1 with the permission mode on: neither host nor presenter, which is the case the rule
    // refuses.
    ASSERT_TRUE(enter(room_params(1, true)));
    widget::PageNavigationMenu boardPager(nullptr, 0, &m_board);
    widget::PageNavigationMenu documentPager(nullptr, widget::PageNavigationMenu::kDocumentLayout,
                                             &m_board);
    boardPager.show();
    const QString tip = QString::fromUtf8(widget::kPresenterOnlyTip);
    EXPECT_EQ(tip, "当前处于权限控制模式下，只有主讲人可以操作");
    // The tips are taken after each click, so each button has to bring up its own and exactly one.
    for (QPushButton* button :
         {boardPager.previousButton(), boardPager.nextButton(), boardPager.newPageButton()}) {
        button->click();
        EXPECT_EQ(VLTest::take_shown_tips(&boardPager), QStringList{tip})
            << button->toolTip().toStdString();
    }
    EXPECT_TRUE(m_engine.calls.isEmpty());
    documentPager.nextButton()->click();
    EXPECT_EQ(m_engine.calls, QStringList({"sendUICommand(9, )"}));
}

TEST_F(PagerPermissionTest, APresenterTurnsAndAddsBoardPages) {
    // The same permission mode with role 4: the presenter passes where role 1 was refused.
    ASSERT_TRUE(enter(room_params(4, true)));
    widget::PageNavigationMenu boardPager(nullptr, 0, &m_board);
    EXPECT_EQ(boardPager.pageLabel()->text(), "0/0");
    boardPager.previousButton()->click();
    boardPager.nextButton()->click();
    boardPager.newPageButton()->click();
    // Previous is 7, next is 6 and a new page is 12, each with an empty argument.
    EXPECT_EQ(m_engine.calls,
              QStringList({"sendUICommand(7, )", "sendUICommand(6, )", "sendUICommand(12, )"}));
    EXPECT_EQ(boardPager.newPageButton()->toolTip(), "新建页");
}

// The board layout in flip mode turns a document with its own buttons and shows its pages; out
// of it, the board's again.
TEST_F(PagerPermissionTest, TheBoardPagerFlipsADocument) {
    ASSERT_TRUE(enter(room_params(4, true)));
    widget::PageNavigationMenu pager(nullptr, 0, &m_board);
    // Gives the board a count of its own first, to be found again after flip mode.
    m_board.update_page_number(2, 6);
    EXPECT_EQ(pager.pageLabel()->text(), "2/6");
    EXPECT_FALSE(pager.flipMode());
    // Loading a document's page info turns flip mode on by itself; page 4 of 9 replaces the
    // board's 2/6.
    pager.loadPageInfo(
        {{"title", "报告.pdf"}, {"current_page_no", 4}, {"page_count_no", 9}, {"flip_allowed", 1}});
    EXPECT_TRUE(pager.flipMode());
    EXPECT_EQ(pager.title(), "报告.pdf");
    EXPECT_TRUE(pager.flipAllowed());
    EXPECT_EQ(pager.pageLabel()->text(), "4/9");
    // The board moves on while the document is showing: the label must not follow, but the 3 is
    // remembered and appears as 3/6 once flip mode ends.
    m_board.update_page_number(3, 6);
    EXPECT_EQ(pager.pageLabel()->text(), "4/9");
    m_engine.calls.clear();
    // The label moves with the clicks: 4 to 5, then back twice to 3.
    pager.nextButton()->click();
    EXPECT_EQ(pager.pageLabel()->text(), "5/9");
    pager.previousButton()->click();
    pager.previousButton()->click();
    EXPECT_EQ(pager.pageLabel()->text(), "3/9");
    // In flip mode a new page is not for the document: the click adds nothing to the three
    // commands of the turns.
    pager.newPageButton()->click();
    EXPECT_EQ(m_engine.calls,
              QStringList({"sendUICommand(9, )", "sendUICommand(10, )", "sendUICommand(10, )"}));
    // The document's own signal corrects the label too, from 3 to 7 here, and that page outlasts
    // the break in flip mode below.
    emit m_board.on_doc_page_number_changed(7, 9);
    EXPECT_EQ(pager.pageLabel()->text(), "7/9");

    pager.setFlipMode(false);
    EXPECT_EQ(pager.pageLabel()->text(), "3/6");
    // Starts a fresh record, so the next arrow shows that it is back to the board's command, 6 in
    // place of 9.
    m_engine.calls.clear();
    pager.nextButton()->click();
    EXPECT_EQ(m_engine.calls, QStringList({"sendUICommand(6, )"}));
    pager.setFlipMode(true);
    EXPECT_EQ(pager.pageLabel()->text(), "7/9");

    QSignalSpy exits(&pager, &widget::PageNavigationMenu::on_exit_meeting);
    pager.exit_meeting();
    EXPECT_EQ(exits.count(), 1);
}

}  // namespace
