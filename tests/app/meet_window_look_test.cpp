/*
 * Drives a meeting window through role setups, button clicks and emitted service signals at two
 * window sizes, then holds its picture and widget geometry against expected colours, places and
 * texts. Most tests follow one path: open_look enters a board in a role and sizes the window, join
 * announces the room and settles, the test brings about its state, and shoot settles again, saves
 * a PNG and returns the picture. Pixel checks read that picture, frozen at the shot, while
 * geometry is read from the live widgets, so a change of state calls for a new shot. Coordinates
 * are the window's logical pixels, which pixel() scales to the picture.
 */
#include "app/meet_window_look_fixture.h"

#include "menu/BrushMenu.h"
#include "menu/PageNavigationMenu.h"
#include "menu/PenPanel.h"
#include "platform/window.h"
#include "service/meetingsvc.h"
#include "view/meeting_minutes_panel.h"
#include "widget/MeetNaviPages.h"
#include "widget/MeetNavigationwidget.h"
#include "widget/fitting_row.h"
#include "widget/labelwidget.h"
#include "widget/meetauthoribar.h"
#include "widget/meetfiletitle.h"
#include "widget/meetheadinfo.h"
#include "widget/meetnavigationbar.h"
#include "widget/meetpresenterinfo.h"
#include "widget/participantbar.h"
#include "widget/rootwidget.h"
#include "widget/textinput_dialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

using namespace mardusk::velorin::widget;
using VLTest::mediaboardsvc;
using VLTest::MeetWindowTest;
using VLTest::OnModal;

using VLTest::contrast;
using VLTest::MeetWindowLookTest;

namespace {

// Runs each test below once per size, under names such as Sizes/MeetWindowLookTest.Host/700x450.
// An expectation therefore has to hold at both sizes, and positions that depend on the window are
// worked out from its current width and height. The name is made of the size alone, so two entries
// of equal size would clash.
INSTANTIATE_TEST_SUITE_P(Sizes, MeetWindowLookTest, VLTest::look_sizes(), VLTest::look_size_name);

TEST_P(MeetWindowLookTest, Host) {
    open_look(8, false);
    join();
    const QImage shot = shoot("meeting_host");
    EXPECT_EQ(window->main_tool_bar()->height(), 44);
    // Left of the chat panel's shadow.
    EXPECT_EQ(pixel(shot, window->width() / 4, 2), QColor(255, 255, 252));
    // With the bar 44 px high at the top of the window, row 43 is its last one and carries the
    // grey bottom line.
    EXPECT_EQ(pixel(shot, window->width() / 4, 43), QColor(204, 204, 204));
    QWidget* left = window->left_board();
    EXPECT_LE(left->width(), MeetLeftBoard::kMaximumWidth);
    // right_edge_in_window gives the last column still inside the widget, so this samples the left
    // board's own border, 200 px below its top.
    EXPECT_EQ(
        pixel(shot, right_edge_in_window(left), left->mapTo(window.get(), QPoint()).y() + 200),
        QColor(204, 204, 204));
    // lefts() reports -1 for a button that is missing or hidden. A positive first value and a
    // sorted row together rule that out: {300, -1, 380} is not sorted, so one hidden button fails
    // the test.
    for (const auto& row :
         {lefts({ButtonType::pen_menu, ButtonType::text_input, ButtonType::eraser,
                 ButtonType::screenshot, ButtonType::image, ButtonType::document, ButtonType::share,
                 ButtonType::mini_mode}),
          lefts({ButtonType::chat, ButtonType::page_navigator, ButtonType::cloud_disk,
                 ButtonType::meeting_minutes, ButtonType::theme})}) {
        EXPECT_GT(row.front(), 0);
        EXPECT_TRUE(std::is_sorted(row.begin(), row.end()));
        // Sorting lets equal values pass, so two buttons stacked at the same place are looked for
        // separately.
        EXPECT_EQ(std::adjacent_find(row.begin(), row.end()), row.end());
    }
    // The middle group sits after the left one, the right group at the right.
    EXPECT_GT(main_button(ButtonType::pen_menu)->mapTo(window.get(), QPoint()).x(),
              right_edge_in_window(main_button(ButtonType::add_member)));
    // In integer arithmetic, a 700 px wide window puts this bound at 466.
    EXPECT_GT(main_button(ButtonType::chat)->mapTo(window.get(), QPoint()).x(),
              window->width() * 2 / 3);
    expect_fitted(window->main_tool_bar());
}

// The board tools as they open in the host's window.
TEST_P(MeetWindowLookTest, BrushMenuAtTheTopCentreOfTheBoard) {
    open_look(8, false);
    join();
    main_button(ButtonType::pen_menu)->click();
    const QImage shot = shoot("brush_menu");
    BrushMenu* menu = window->brush_menu();
    const QRect at(menu->mapTo(window.get(), QPoint(0, 0)), menu->size());
    // The menu hangs directly under the 44 px tool bar and is centred by width: in a 700 px window
    // it starts at (700 - 400) / 2 = 150 and its last column is 549.
    EXPECT_EQ(at, QRect((window->width() - 400) / 2, 44, 400, 150));
    EXPECT_EQ(pixel(shot, at.topLeft()), QColor(204, 204, 204));
    // QRect::bottomRight() is the last pixel inside the rectangle, so this still falls on the
    // menu's grey frame; the next check steps 3 px inwards to reach the white face.
    EXPECT_EQ(pixel(shot, at.bottomRight()), QColor(204, 204, 204));
    EXPECT_EQ(pixel(shot, at.left() + 3, at.bottom() - 3), QColor(255, 255, 255));
    const auto swatches = menu->inkPanel()->colorButtons();
    EXPECT_EQ(swatches.size(), 9);
    EXPECT_EQ(menu->inkPanel()->sizeButtons().size(), 5);
    // The checked black swatch: 20 px round, a silver ring around black.
    const QRect black(swatches[0]->mapTo(window.get(), QPoint(0, 0)), swatches[0]->size());
    EXPECT_EQ(black.size(), QSize(20, 20));
    EXPECT_EQ(pixel(shot, black.center()), QColor(0, 0, 0));
    EXPECT_EQ(pixel(shot, black.left() + 2, black.center().y()), QColor(192, 192, 192));
    const QRect red(swatches[1]->mapTo(window.get(), QPoint(0, 0)), swatches[1]->size());
    // At the offset where the checked swatch shows its silver ring, this one shows its own red.
    EXPECT_EQ(pixel(shot, red.left() + 2, red.center().y()), QColor(255, 0, 0));
}

TEST_P(MeetWindowLookTest, NavigatorOverTheBoard) {
    open_look(8, false);
    join();
    QJsonArray pages;
    // Pages p1 to p25 are handed to the engine before the click that opens the navigator, enough
    // to fill the cells up to index 8 that are measured below.
    for (int i = 1; i <= 25; ++i) pages.append(QJsonObject{{"pageId", QString("p%1").arg(i)}});
    engine.page_summaries = QJsonDocument(pages).toJson().toStdString();
    board.update_page_number(1, 25);
    // The board window's white.
    window->setObjectName("MeetWindow");
    // The selector names the window's object, so the rule stays off its child widgets. The white
    // ground makes the overlay's colour predictable: black of alpha 200 leaves 255 * (255 - 200) /
    // 255 = 55.
    window->setStyleSheet("QWidget#MeetWindow{background-color:rgb(255,255,255);}");
    main_button(ButtonType::page_navigator)->click();
    const QImage shot = shoot("navigator");
    MeetNavigationwidget* navigator = window->navigator_overlay();
    ASSERT_NE(navigator, nullptr);
    // rgba(0, 0, 0, 200) over the white board, beside the grid.
    EXPECT_EQ(pixel(shot, window->width() - 5, window->height() / 2), QColor(55, 55, 55));
    // Looks a cell up by its index on the first grid page. The spacing checks compare two cells
    // with each other, so they hold wherever the grid begins in the window.
    const auto cell = [&](int number) {
        QWidget* found = navigator->stack()->gridPage(0)->cells().at(number);
        return QRect(found->mapTo(window.get(), QPoint(0, 0)), found->size());
    };
    EXPECT_EQ(cell(0).size(), QSize(160, 100));
    // A step across is the cell's 160 px and a gap of 25; a step down is its 100 px and the same
    // gap. Cells 0, 4 and 8 each lie one row apart, as in a grid of four columns.
    EXPECT_EQ(cell(1).left() - cell(0).left(), 185);
    EXPECT_EQ(cell(4).top() - cell(0).top(), 125);
    EXPECT_EQ(cell(8).top() - cell(4).top(), 125);
    // Two samples of one cell: 2 px in at half its height lies on the light rim, 12 px in from the
    // corner on the darker inside.
    EXPECT_EQ(pixel(shot, cell(5).topLeft() + QPoint(2, 50)), QColor(200, 200, 200));
    EXPECT_EQ(pixel(shot, cell(5).topLeft() + QPoint(12, 12)), QColor(90, 90, 90));
    // The navigator turns the pages while it is open: the page bar gives way, nothing of it under
    // the navigator's arrows.
    EXPECT_FALSE(window->navigation_bar()->isVisible());
    // Children of a hidden bar are not visible either, so overlaps are compared only if the bar
    // has stayed up. The command bar is passed over because it is the container of the marks, not
    // a mark.
    for (const auto kind : {ButtonType::navi_left, ButtonType::navi_right})
        for (QWidget* mark : window->navigation_bar()->findChildren<QWidget*>())
            if (mark->isVisible() && mark != window->navigation_bar()->commandBar())
                EXPECT_FALSE(in_window(navigator->button(kind)).intersects(in_window(mark)))
                    << static_cast<int>(kind) << " " << mark->toolTip().toStdString();
    // Its close button and grid arrows stand out from the dark overlay by 3:1 at least.
    const QColor overlay = pixel(shot, window->width() - 5, window->height() / 2);
    // Against the overlay's grey of 55, a ratio of 3 needs a grey of about 128 or lighter; black
    // reaches only about 1.8. Dark marks would therefore not be counted.
    for (const auto kind : {ButtonType::navi_close, ButtonType::navi_left, ButtonType::navi_right})
        EXPECT_GT(contrasting_pixels(shot, navigator->button(kind), overlay, 3.0), 20)
            << static_cast<int>(kind);
    // Where the grid scrolls, its scroll bars are of the dark overlay, not white boxes over it.
    for (QScrollBar* bar : navigator->findChildren<QScrollBar*>())
        if (bar->isVisible())
            for (const QPoint at :
                 {in_window(bar).center(), in_window(bar).topLeft() + QPoint(1, 1)})
                EXPECT_LT(pixel(shot, at).lightness(), 180) << bar->orientation();
    // Closed, it leaves the page bar as it was.
    navigator->button(ButtonType::navi_close)->click();
    // The white ground served the overlay's arithmetic only; the page bar is checked again without
    // it.
    window->setStyleSheet(QString());
    expect_counter_between_arrows(shoot("navigator_closed"));
    EXPECT_EQ(window->navigator_overlay(), nullptr);
}

TEST_P(MeetWindowLookTest, TextEditorOverTheWholeWindow) {
    open_look(8, false);
    join();
    QImage shot;
    QRect panel;
    // Has to exist before the click below, which runs the dialog's own event loop and returns only
    // once the dialog has closed. The timer in OnModal fires inside that loop. What the later
    // checks need is copied into shot and panel, so that they don't touch the dialog after it has
    // gone.
    OnModal<textinput_dialog> look([&](textinput_dialog* dialog) {
        dialog->editor()->setPlainText("维洛 text");
        settle();
        shot = dialog->grab().toImage();
        save(shot, "text_editor");
        panel = dialog->panel()->geometry();
        // Ends the dialog's loop; without it the click that opened the dialog would not return.
        dialog->cancelButton()->click();
    });
    main_button(ButtonType::text_input)->click();
    ASSERT_TRUE(look.seen());
    // Dividing by the ratio turns the picture's pixels into logical ones: at a scale of 2, 1400 x
    // 900 becomes 700 x 450.
    EXPECT_EQ(shot.size() / shot.devicePixelRatio(), window->size());
    // The window shows under the editor's backdrop, dimmed by its black of alpha 150.
    const QColor covered = pixel(window->grab().toImage(), 5, 5);
    // A grab holds only what the dialog paints, so an opaque pixel here means that the dimmed
    // window is part of the dialog's own picture, not something showing through from behind.
    EXPECT_EQ(pixel(shot, 5, 5).alpha(), 255);
    // The backdrop leaves 105/255 of the colour, so a red of 255 comes out as 105. The tolerance
    // of 2 takes up rounding.
    EXPECT_NEAR(pixel(shot, 5, 5).red(), covered.red() * (255 - 150) / 255, 2);
    EXPECT_GE(panel.width(), 3 * 210);
    EXPECT_NEAR(panel.center().x(), window->width() / 2, 2);
    EXPECT_NEAR(panel.center().y(), window->height() / 2, 2);
    EXPECT_EQ(pixel(shot, panel.left() + 3, panel.top() + 3), QColor(241, 241, 241));
    // The list was cleared at the end of open(), so this covers joining as well as cancelling:
    // neither may reach the engine.
    EXPECT_TRUE(engine.calls.isEmpty());
}

TEST_P(MeetWindowLookTest, PageBarAtTheBottomRightAndTheDocumentPager) {
    open_look(8, false);
    join();
    board.update_page_number(2, 5);
    const QImage shot = shoot("page_bars");
    MeetNavigationBar* bar = window->navigation_bar();
    EXPECT_EQ(bar->objectName(), "MeetNavigationBar");
    EXPECT_LE(bar->width(), 300);
    EXPECT_LE(bar->height(), 60);
    const QRect at(bar->mapTo(window.get(), QPoint(0, 0)), bar->size());
    // QRect::right() is left + width - 1, so a bar flush with the edge of a 700 px window ends at
    // 699. The bottom follows the same rule.
    EXPECT_EQ(at.right(), window->width() - 1);
    EXPECT_EQ(at.bottom(), window->height() - 1);
    CommandBar* commands = bar->commandBar();
    EXPECT_EQ(right_edge_in_window(commands->find_button(ButtonType::page_new)),
              window->width() - 1 - MeetNavigationBar::kRightMargin);
    // Looked up in the page bar itself, since lefts() searches the main tool bar's groups only and
    // knows no labels.
    const std::vector<int> order = {
        commands->find_button(ButtonType::page_prev)->mapTo(window.get(), QPoint()).x(),
        commands->find_label(LabelType::page_counter)->mapTo(window.get(), QPoint()).x(),
        commands->find_button(ButtonType::page_next)->mapTo(window.get(), QPoint()).x(),
        commands->find_button(ButtonType::page_new)->mapTo(window.get(), QPoint()).x()};
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    // The counter's text ends in two blanks; the other tests trim them off before comparing.
    EXPECT_EQ(commands->find_label(LabelType::page_counter)->text(), "2/5  ");
    // The bar is transparent: the board shows through beside its buttons.
    EXPECT_EQ(pixel(shot, at.right() - 2, at.bottom() - 2),
              pixel(shot, at.left() - 2, at.bottom() - 2));
    // Emitted on the service directly, so the window enters the single view without the engine
    // having opened a document.
    emit board.on_enter_single_view_mode(
        "w", "a.pdf", mardusk::velorin::service::single_view_document, 1, 12, {});
    settle();
    // The view was entered with 1 and 12, so the 3/12 expected below can only come from the pager
    // following this signal.
    emit board.on_doc_page_number_changed(3, 12);
    const QImage single = shoot("page_bars_single");
    PageNavigationMenu* pager = window->page_menu();
    EXPECT_EQ(pager->pageLabel()->text(), "3/12");
    EXPECT_EQ(pager->previousButton()->size(), QSize(36, 36));
    EXPECT_EQ(pager->nextButton()->size(), QSize(36, 36));
    const QRect label(pager->pageLabel()->mapTo(window.get(), QPoint(0, 0)),
                      pager->pageLabel()->size());
    EXPECT_LT(pager->previousButton()->mapTo(window.get(), QPoint()).x(), label.left());
    EXPECT_GT(pager->nextButton()->mapTo(window.get(), QPoint()).x(), label.right());
    EXPECT_NEAR(label.center().x(), window->width() / 2, 2);
    // The pager's bottom edge has to reach into the last 60 px of the window.
    EXPECT_GT(pager->mapTo(window.get(), QPoint()).y() + pager->height(), window->height() - 60);
    // Counts exact blue only, which leaves out the blended pixels at the edges of the glyphs; more
    // than ten are enough to show that the text is drawn in blue.
    int blue = 0;
    for (int y = label.top(); y <= label.bottom(); ++y)
        for (int x = label.left(); x <= label.right(); ++x)
            blue += pixel(single, x, y) == QColor(0, 0, 255);
    EXPECT_GT(blue, 10);
    // The page bar is measured again below, so the single view is left first and the window given
    // time to change back.
    emit board.on_leave_single_view_mode();
    settle();
    // Back on the board, on the dark and the green colour scheme the bar stays readable: its marks
    // carry light discs and its counter turns white.
    canvas->setAutoFillBackground(true);
    // Both steps are needed for each colour: the palette paints the plain canvas, which makes the
    // ground in the picture, and the service call tells the board's colour to whoever follows it.
    for (const char* colour : {"#FF212121", "#FF1F795E"}) {
        QPalette palette = canvas->palette();
        palette.setColor(QPalette::Window, QColor(colour));
        canvas->setPalette(palette);
        board.update_background_color(colour);
        // Index 5 is the third digit after the alpha: '2' in #FF212121 and '7' in #FF1F795E, which
        // picks the file name.
        const QImage themed = shoot(colour[5] == '2' ? "page_bars_dark" : "page_bars_green");
        for (QWidget* mark :
             std::initializer_list<QWidget*>{commands->find_button(ButtonType::page_prev),
                                             commands->find_label(LabelType::page_counter),
                                             commands->find_button(ButtonType::page_next),
                                             commands->find_button(ButtonType::page_new)})
            EXPECT_GT(contrasting_pixels(themed, mark, QColor(colour), 3.0), 15)
                << colour << " " << mark->toolTip().toStdString();
    }
}

// The engine tells the page shown before the page list has come: the counter shows that page
// alone until the total is known.
TEST_P(MeetWindowLookTest, ThePageCounterShowsNoTotalBeforeThePageList) {
    open_look(8, false);
    join();
    Labelwidget* counter =
        window->navigation_bar()->commandBar()->find_label(LabelType::page_counter);
    // A total of 0 means that it is not known yet, so the counter has to read "1" and not "1/0".
    board.update_page_number(1, 0);
    expect_counter_between_arrows(shoot("page_counter_before_list"));
    EXPECT_EQ(counter->text().trimmed(), "1");
    board.update_page_number(1, 3);
    expect_counter_between_arrows(shoot("page_counter_with_list"));
    EXPECT_EQ(counter->text().trimmed(), "1/3");
}

TEST_P(MeetWindowLookTest, ThePageNumberStaysBetweenTheArrowsBesideTheMinutes) {
    open_look(8, false);
    join();
    // Two digits on both sides make a wide text, so a counter squeezed by the panel would show.
    board.update_page_number(12, 25);
    main_button(ButtonType::meeting_minutes)->click();
    const QImage shot = shoot("page_bar_beside_minutes");
    ASSERT_NE(window->minutes_panel(), nullptr);
    ASSERT_TRUE(window->minutes_panel()->isVisible());
    expect_counter_between_arrows(shot);
    EXPECT_EQ(window->navigation_bar()
                  ->commandBar()
                  ->find_label(LabelType::page_counter)
                  ->text()
                  .trimmed(),
              "12/25");
    // The bar stays clear of the panel, which the window holds whole, its close button too.
    const auto expect_beside_the_bar = [this] {
        // The rectangles are taken anew at each call, which lets the same checks serve again after
        // the window has been resized.
        const QRect panel = in_window(window->minutes_panel());
        EXPECT_FALSE(in_window(window->navigation_bar()).intersects(panel));
        EXPECT_LE(panel.right(), window->width() - 1);
        QPushButton* close = nullptr;
        for (auto* button : window->minutes_panel()->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("关闭")) close = button;
        // A failing ASSERT returns from this lambda only, and the test goes on; it also requires
        // the lambda to return void.
        ASSERT_NE(close, nullptr);
        EXPECT_LE(in_window(close).right(), window->width() - 1);
    };
    expect_beside_the_bar();
    // Narrower still, the board's room shrinks to the page bar's and no further.
    window->resize(560, window->height());
    // The shot comes before the second geometry check because shoot() settles first, which lets
    // the layout answer the resize.
    expect_counter_between_arrows(shoot("page_bar_beside_minutes_narrow"));
    expect_beside_the_bar();
}

TEST_P(MeetWindowLookTest, Listener) {
    open_look(1, true);
    join();
    const QImage shot = shoot("meeting_listener");
    EXPECT_FALSE(window->main_tool_bar()->isVisible());
    EXPECT_EQ(pixel(shot, 5, 5), QColor(196, 227, 251));
    Labelwidget* tip =
        window->authori_bar()->speaking_bar()->find_label(LabelType::permission_request_tip);
    EXPECT_EQ(tip->text(), QStringLiteral("权限控制已开启你可以申请成为主讲人"));
    const int tipCentre = tip->mapTo(window.get(), tip->rect().center()).x();
    // The tip may sit off the centre by up to a sixth of the width, 116 px in a 700 px window.
    EXPECT_NEAR(tipCentre, window->width() / 2, window->width() / 6);
    CommandBar* panels = window->authori_bar()->panel_bar();
    // The last column of the button lies kRightMargin short of the window's last column, hence the
    // extra 1.
    EXPECT_EQ(right_edge_in_window(panels->find_button(ButtonType::meeting_minutes)),
              window->width() - MeetAuthoriBar::kRightMargin - 1);
    EXPECT_LT(right_edge_in_window(panels->find_button(ButtonType::chat)),
              right_edge_in_window(panels->find_button(ButtonType::meeting_minutes)));
}

TEST_P(MeetWindowLookTest, Presenter) {
    open_look(8, true);
    join();
    auto* meeting = mardusk::velorin::service::meetingsvc::instance();
    // The window is built with u1 in role 8 and changes by signals alone. Ann is the nickname that
    // open() gave u2, so the tip expected below has to follow the member who received role 4.
    emit meeting->on_user_role_changed("u1", 10);
    emit meeting->on_user_role_changed("u2", 4);
    const QImage shot = shoot("meeting_presenter");
    EXPECT_TRUE(window->presenter_info()->isVisible());
    EXPECT_EQ(window->presenter_info()
                  ->label_bar()
                  ->find_label(LabelType::permission_presenter_tip)
                  ->text(),
              QStringLiteral("权限控制已开启,当前主讲人:Ann"));
    EXPECT_EQ(pixel(shot, window->width() / 2, 2), QColor(196, 227, 251));
}

TEST_P(MeetWindowLookTest, SingleView) {
    open_look(8, false);
    join();
    // The name is long on purpose of the check: four characters repeated 15 times and ".pdf" make
    // 64, and the quit button must still keep its size and place beside such a title.
    emit board.on_enter_single_view_mode("w", QString("季度报告").repeated(15) + ".pdf",
                                         mardusk::velorin::service::single_view_document, 1, 3,
                                         {5});
    settle();
    const QImage shot = shoot("meeting_single");
    EXPECT_TRUE(window->file_title()->isVisible());
    // Its quit button reads: white glyphs at least 10 px high on its grey face.
    CommandWidget* quit =
        window->single_view_tool_bar()->right_bar()->find_button(ButtonType::quit_single_mode);
    ASSERT_TRUE(quit->isVisible());
    EXPECT_EQ(quit->text(), QStringLiteral("退出"));
    const QRect at = in_window(quit);
    EXPECT_GE(at.width(), 40);
    EXPECT_GE(at.height(), 22);
    // Half the button's height in from the left, the sample is past the curve of even a fully
    // rounded end, and 2 px below the top it is above the glyphs.
    const QColor face = pixel(shot, at.left() + at.height() / 2, at.top() + 2);
    // The bounds start inverted, so the first matching pixel sets all four. If none matches they
    // stay so: a button 22 px high gives 0 - 21 + 1 = -20, and the height check fails.
    int top = at.bottom(), bottom = at.top(), left = at.right(), right = at.left();
    // The ratio alone would accept glyphs darker than the face as well, so the lightness is asked
    // for too and only near-white pixels widen the bounds.
    for (int y = at.top(); y <= at.bottom(); ++y)
        for (int x = at.left(); x <= at.right(); ++x)
            if (contrast(pixel(shot, x, y), face) >= 3.0 && pixel(shot, x, y).lightness() > 200) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_GE(bottom - top + 1, 10);
    EXPECT_GE(right - left + 1, 20);
    // Apart from its neighbours.
    for (auto kind : {ButtonType::chat, ButtonType::meeting_minutes})
        EXPECT_FALSE(at.intersects(
            in_window(window->single_view_tool_bar()->right_bar()->find_button(kind))));
}

TEST_P(MeetWindowLookTest, Mini) {
    open_look(8, false);
    join();
    main_button(ButtonType::mini_mode)->click();
    settle();
    const QImage shot = shoot("meeting_mini");
    // The mini size is the same whichever size the window was opened with.
    EXPECT_EQ(shot.size() / shot.devicePixelRatio(),
              QSize(MeetWindow::kMiniWidth, MeetWindow::kMiniHeight));
    // 24 x 24 of picture, with its 10-pixel margins at the right and the top.
    EXPECT_EQ(window->return_button()->size(), QSize(34, 34));
}

TEST_P(MeetWindowLookTest, Tiles) {
    open_look(8, false);
    join();
    auto* media = mediaboardsvc::instance();
    emit media->on_user_online_status_changed("u2", true);
    ParticipantBar* bar = window->left_board()->participant_bar();
    bar->update_head_status("u2", 1);
    bar->update_head_status("u2", 4);
    settle();
    // Only the left board is pictured, so this goes past shoot() and its check against the screen,
    // and needs the settle() just before it.
    save(window->left_board()->grab().toImage(), "tiles");
    MeetHeadInfo* tile = bar->find_tile("u2");
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->isVisible());
    EXPECT_EQ(tile->size(), QSize(MeetHeadInfo::kSide, MeetHeadInfo::kSide));
}

// Narrower than its buttons, a bar keeps them in order and holds the last ones behind its
// overflow button, whose menu clicks them.
TEST_P(MeetWindowLookTest, ANarrowWindowHoldsButtonsBehindTheOverflowButton) {
    open_look(8, false);
    join();
    // Narrower than both look sizes. open_look() has replaced the minimum that the bars would ask
    // for, which could otherwise keep the window wider.
    window->resize(360, window->height());
    shoot("meeting_host_narrow");
    expect_fitted(window->main_tool_bar());
    FittingRow* held = nullptr;
    // More than one group may hold buttons back; the last such group found is the one tested.
    for (CommandBar* group : window->main_tool_bar()->findChildren<CommandBar*>()) {
        auto* row = qobject_cast<FittingRow*>(group->layout());
        if (row && !row->overflowed().empty()) held = row;
    }
    ASSERT_NE(held, nullptr);
    QMenu* menu = held->overflow_button()->menu();
    // Emitted by hand in place of opening the menu, so that its entries are up to date without a
    // popup on the screen.
    emit menu->aboutToShow();
    // One entry for each button held back, in the same order, which is why the last entry is
    // matched with the last button below.
    ASSERT_EQ(menu->actions().size(), static_cast<int>(held->overflowed().size()));
    auto* last = qobject_cast<QAbstractButton*>(held->overflowed().back());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(menu->actions().back()->text(), last->toolTip());
    // Watches the held button itself: triggering the entry must click the real button, and exactly
    // once.
    QSignalSpy clicks(last, &QAbstractButton::clicked);
    menu->actions().back()->trigger();
    EXPECT_EQ(clicks.count(), 1);

    // Wide again, every button is back in its row.
    window->resize(GetParam().size);
    settle();
    // The same row is asked again after the layout has settled. expect_fitted() then covers the
    // other groups too, and checks that an overflow button with nothing behind it lies outside the
    // bar.
    EXPECT_TRUE(held->overflowed().empty());
    expect_fitted(window->main_tool_bar());
}

}  // namespace
