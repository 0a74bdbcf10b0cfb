#include "app/minutes_fixture.h"
#include "app/minutes_meeting.h"
#include "app/panel_fixture.h"

#include "model/treemodel.h"
#include "service/meeting_minutes_service.h"
#include "view/meeting_minutes_delegate.h"
#include "view/meeting_minutes_panel.h"
#include "view/meeting_minutes_treeview.h"
#include "view/meeting_minutes_view.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMovie>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <functional>
#include <string>

using mardusk::velorin::model::treemodel;
using mardusk::velorin::view::meeting_minutes_delegate;
using mardusk::velorin::view::meeting_minutes_panel;
using mardusk::velorin::view::meeting_minutes_view;
using VLTest::AppWorld;

namespace {

// Builds one node in the JSON shape that minutes_list_retrieved is given. Calls nest through subs
// to make a tree; a leaf still carries an empty array.
QJsonObject topic(const char* id, const char* name, QJsonArray subs = {}) {
    return {{"nodeId", id}, {"name", name}, {"subs", subs}};
}

// Holds a view on the base fixture's service and a tester that checks the view's model at every
// change. The tester refers to the view's model without owning it, which sets the order in which
// both are dropped.
class MinutesViewTest : public VLTest::MinutesTest {
protected:
    void SetUp() override {
        MinutesTest::SetUp();
        open_view();
    }
    // Undoes SetUp in reverse: the tester goes before the view whose model it watches, and both go
    // before the base fixture they were built on.
    void TearDown() override {
        m_tester.reset();
        m_view.reset();
        MinutesTest::TearDown();
    }

    // Can be called again within a case. The tester must be dropped first, because the assignment
    // to m_view destroys the earlier view.
    void open_view() {
        m_tester.reset();
        m_view = std::make_unique<meeting_minutes_view>(m_service, nullptr);
        m_tester = std::make_unique<QAbstractItemModelTester>(m_view->tree_model());
        m_view->resize(meeting_minutes_panel::kWidth, 500);
        m_view->show();
        // Qt gives a widget keyboard focus only in the active window, and the cases that call
        // setFocus() or open editors depend on it.
        QApplication::setActiveWindow(m_view.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    }
    // The minutes as a newly opened panel shows them: a reload would keep the new topics that
    // an earlier case left unnamed.
    void show_minutes(const QJsonObject& root) {
        open_view();
        // Emitting the service's own signal takes the place of a server reply, so no list request
        // is involved. The event loop then runs once for work the view has put off.
        emit m_service->minutes_list_retrieved(root);
        QApplication::processEvents();
    }
    QAbstractItemModel* model() const { return m_view->tree_model(); }
    // Walks down from the root by row numbers in column 0: {0, 1} is the second sub-topic of the
    // first topic, and an empty list is the root itself. By Qt's convention a missing row gives an
    // invalid index, which the next step would take for the root, so a path should name existing
    // rows.
    QModelIndex at(std::initializer_list<int> rows) const {
        QModelIndex index;
        for (int row : rows) index = model()->index(row, 0, index);
        return index;
    }
    // The whole tree as one line: siblings are parted by commas and sub-topics stand in brackets.
    // In "A(A1),(X,Y),B" the second topic has an empty name.
    QString outline() const { return VLTest::outline_of(*model()); }
    // The editor now open, with its topic.
    QLineEdit* editor() const {
        // Qt reports an open delegate editor as the index widget of its cell, so this looks at the
        // current index only. The result is null when no editor is open there.
        return qobject_cast<QLineEdit*>(
            m_view->outline()->indexWidget(m_view->outline()->currentIndex()));
    }
    // Invalid without an editor, so comparing it with a valid at(...) checks both that an editor
    // is open and on which topic.
    QModelIndex editing() const {
        return editor() ? m_view->outline()->currentIndex() : QModelIndex();
    }
    // Opens the editor of a topic and places the cursor, on which Backspace and Return depend.
    // Making the topic current may already have opened the editor, so edit() is called only if
    // none is there. Callers must check for null.
    QLineEdit* edit(std::initializer_list<int> rows, int cursor) {
        const QModelIndex index = at(rows);
        m_view->outline()->setCurrentIndex(index);
        if (!editor()) m_view->outline()->edit(index);
        QLineEdit* line = editor();
        if (line) line->setCursorPosition(cursor);
        return line;
    }
    std::unique_ptr<meeting_minutes_view> m_view;
    // Declared after m_view, so plain member destruction would drop it first as well.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

// The three ways start from an outline without topics and must end with one topic whose editor is
// open.
TEST_F(MinutesViewTest, AnEmptyOutlineMakesItsFirstTopicFromAClickReturnOrDown) {
    const struct {
        const char* how;
        std::function<void(meeting_minutes_view&)> act;
    } cases[] = {
        {"a click",
         [](meeting_minutes_view& view) {
             // With no rows in the outline, this point lies on empty viewport, not on a topic.
             QTest::mouseClick(view.outline()->viewport(), Qt::LeftButton, {}, {40, 40});
         }},
        {"Return with a subject",
         [](meeting_minutes_view& view) {
             view.subject()->setFocus();
             QTest::keyClicks(view.subject(), "Weekly");
             QTest::keyClick(view.subject(), Qt::Key_Return);
         }},
        {"Down in the subject",
         [](meeting_minutes_view& view) {
             view.subject()->setFocus();
             QTest::keyClick(view.subject(), Qt::Key_Down);
         }},
    };
    for (const auto& c : cases) {
        // A new view each time, or the unnamed topic made by the previous way would still count.
        show_minutes({{"nodeId", "r"}, {"name", ""}});
        m_view->subject()->clear();
        c.act(*m_view);
        EXPECT_EQ(model()->rowCount(), 1) << c.how;
        EXPECT_EQ(editing(), at({0})) << c.how;
    }
    // Only the subject was sent: a topic leaves at its naming.
    const QJsonObject rename = next_command();
    // The subject is the name of the root node, hence the id "r". One command is expected for the
    // three ways together, since the click and Down leave the subject as it was.
    EXPECT_EQ(rename.value("params").toArray(), (QJsonArray{"S", "r", "Weekly"}));
    EXPECT_TRUE(no_command());
}

TEST_F(MinutesViewTest, EditorKeysMakeTheOutlinersStructureEdits) {
    // Three kinds of top-level topic: a named one with sub-topics, an unnamed one with sub-topics,
    // and a named leaf. As one line this is "A(A1,A2,A3),(X,Y),B".
    const QJsonObject tree{
        {"nodeId", "r"},
        {"name", "Weekly"},
        {"subs",
         QJsonArray{topic("a", "A", {topic("a1", "A1"), topic("a2", "A2"), topic("a3", "A3")}),
                    topic("e", "", {topic("x", "X"), topic("y", "Y")}), topic("b", "B")}}};
    // Paths in editing refer to the tree after the key. Tab puts B last under the topic before it,
    // after X and Y, so {2} becomes {1, 2}. Backspace on A2 lifts it to {1} and hands it A3, the
    // sibling that followed, while A1 stays. Removing the unnamed topic puts X and Y in its place,
    // and the editor opens on X at {1}. Return sends no command, because a new topic has no name
    // yet.
    const struct {
        const char* what;
        std::initializer_list<int> topic;
        int cursor;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* outline;
        const char* command;  // the one command sent, or ""
        // The topic whose editor is open afterwards (empty: not checked).
        std::initializer_list<int> editing;
    } cases[] = {
        {"Tab without a previous sibling", {0}, 0, Qt::Key_Tab, {}, "A(A1,A2,A3),(X,Y),B", "", {0}},
        {"Tab indents", {2}, 1, Qt::Key_Tab, {}, "A(A1,A2,A3),(X,Y,B)", "moveSummary", {1, 2}},
        {"Backspace at 0 in a named top-level topic",
         {2},
         0,
         Qt::Key_Backspace,
         {},
         "A(A1,A2,A3),(X,Y),B",
         "",
         {2}},
        {"Backspace at 0 in a named sub-topic outdents with adoption",
         {0, 1},
         0,
         Qt::Key_Backspace,
         {},
         "A(A1),A2(A3),(X,Y),B",
         "moveSummary",
         {1}},
        {"Backspace in an empty topic promotes its sub-topics",
         {1},
         0,
         Qt::Key_Backspace,
         {},
         "A(A1,A2,A3),X,Y,B",
         "deleteSummary",
         {1}},
        {"Delete in an empty topic promotes its sub-topics",
         {1},
         0,
         Qt::Key_Delete,
         {},
         "A(A1,A2,A3),X,Y,B",
         "deleteSummary",
         {1}},
        {"Return at 0 inserts before", {2}, 0, Qt::Key_Return, {}, "A(A1,A2,A3),(X,Y),,B", "", {2}},
        {"Return elsewhere inserts after",
         {2},
         1,
         Qt::Key_Return,
         {},
         "A(A1,A2,A3),(X,Y),B,",
         "",
         {3}},
        // The focus may leave the editor; the outline stays as it was.
        {"Shift+Tab", {0, 1}, 0, Qt::Key_Backtab, Qt::ShiftModifier, "A(A1,A2,A3),(X,Y),B", "", {}},
    };
    for (const auto& c : cases) {
        show_minutes(tree);
        QLineEdit* line = edit(c.topic, c.cursor);
        ASSERT_TRUE(line) << c.what;
        QTest::keyClick(line, c.key, c.modifiers);
        QApplication::processEvents();
        EXPECT_EQ(outline(), c.outline) << c.what;
        // Reading the expected command takes it off the queue, so the check on the next line holds
        // for rows with and without a command.
        if (*c.command) EXPECT_EQ(next_command().value("command").toString(), c.command) << c.what;
        EXPECT_TRUE(no_command()) << c.what;
        if (c.editing.size() > 0) EXPECT_EQ(editing(), at(c.editing)) << c.what;
        // Leaving the current topic makes Qt commit and close its editor while the view still
        // stands. A command sent by this would show up in the next row's check.
        m_view->outline()->setCurrentIndex({});
        QApplication::processEvents();
    }
}

// Someone else outdents A1, which adopts A2: the outline shows A2 under it, as it shows
// inserted topics.
TEST_F(MinutesViewTest, TopicsMovedUnderAnotherStayInSight) {
    show_minutes({{"nodeId", "r"},
                  {"name", "Weekly"},
                  {"subs", QJsonArray{topic("a", "A", {topic("a1", "A1"), topic("a2", "A2")}),
                                      topic("b", "B")}}});
    // A1 goes to row 1 of the root, between A and B. A2 followed it under A, so it moves along as
    // its sub-topic.
    emit m_service->node_moved_received("a1", "r", 1);
    QApplication::processEvents();
    EXPECT_EQ(outline(), "A,A1(A2),B");
    EXPECT_TRUE(m_view->outline()->isExpanded(at({1})));
    // A row under a collapsed parent has no visual rectangle, so a valid one means A2 is really on
    // show.
    EXPECT_TRUE(m_view->outline()->visualRect(at({1, 0})).isValid());
}

// Others' new topics arrive faster than the outline is laid out, each put first, with the event
// loop running between bursts: the outline may rest between layouts, yet once the notices stop it
// paints again and shows every topic, also when it was hidden meanwhile. Removals too: the topic
// in sight stays in sight, and the scroll bar measures the rows left, and the height the outline
// was given while hidden.
TEST_F(MinutesViewTest, AFloodOfNoticesEndsLaidOutAndPainted) {
    show_minutes({{"nodeId", "r"}, {"name", "Weekly"}, {"subs", QJsonArray{topic("p", "Plan")}}});
    // The model tester reads every row at each insert: thousands would take minutes.
    m_tester.reset();
    auto* tree = m_view->outline();
    int sent = 0;
    // Puts every new topic at row 0 of "p", so the newest is always first and row k holds topic
    // number sent - 1 - k. The counter runs on over all calls, which keeps the ids distinct.
    // Events run after every 64th topic: 3000 make 46 full bursts, and the call after the loop
    // handles the other 56.
    const auto flood = [&](int count) {
        for (const int last = sent + count; sent < last; ++sent) {
            emit m_service->node_created_received(QString("t%1").arg(sent),
                                                  QString("T%1").arg(sent), "p", 0);
            if (sent % 64 == 63) QApplication::processEvents();
        }
        QApplication::processEvents();
    };
    // The outline rests by switching its updates off. This runs the event loop until they are on
    // again, for at most five seconds, and returns the final state so that a timeout fails the
    // check.
    const auto painting_again = [&] {
        QElapsedTimer waited;
        waited.start();
        while (!tree->updatesEnabled() && waited.elapsed() < 5000) {
            QApplication::processEvents();
            QTest::qWait(5);
        }
        return tree->updatesEnabled();
    };
    flood(3000);
    EXPECT_TRUE(painting_again());
    EXPECT_EQ(model()->rowCount(at({0})), sent);
    // The last of 3000 topics numbered from 0, which was put first.
    EXPECT_EQ(at({0, 0}).data().toString(), "T2999");
    EXPECT_TRUE(tree->viewport()->rect().intersects(tree->visualRect(at({0, 0}))));

    flood(640);
    // Hidden right after a burst, so the next 640 notices arrive while the outline is out of sight
    // and updates must come back without it being shown.
    m_view->hide();
    flood(640);
    EXPECT_TRUE(painting_again());
    m_view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    EXPECT_EQ(model()->rowCount(at({0})), sent);
    // Looking up the topic at the centre of its own rectangle gives the same topic only if
    // positions and rows agree after the layout.
    EXPECT_EQ(tree->indexAt(tree->visualRect(at({0, 0})).center()), at({0, 0}));

    // The first topics made are the last rows: removing them leaves the middle row in sight.
    const QPersistentModelIndex middle = at({0, sent / 2});
    tree->scrollTo(middle, QAbstractItemView::PositionAtCenter);
    QApplication::processEvents();
    // 4280 / 3 gives 1426: t0 to t1425, which sit in rows 4279 down to 2854, all below the middle
    // row. 2854 topics remain.
    const int removed = sent / 3;
    for (int topic = 0; topic < removed; ++topic) {
        emit m_service->node_deleted_received(QString("t%1").arg(topic));
        if (topic % 64 == 63) QApplication::processEvents();
    }
    QApplication::processEvents();
    EXPECT_TRUE(painting_again());
    ASSERT_EQ(model()->rowCount(at({0})), sent - removed);
    EXPECT_TRUE(tree->viewport()->rect().intersects(tree->visualRect(middle)));
    // The scroll range is read before a full layout is forced. If the layout changes it, the range
    // had been left stale after the removals.
    const int measured = tree->verticalScrollBar()->maximum();
    tree->doItemsLayout();
    EXPECT_EQ(tree->verticalScrollBar()->maximum(), measured);

    // Made shorter while hidden, the outline measures its scroll bars when it shows.
    m_view->hide();
    m_view->resize(m_view->width(), m_view->height() / 2);
    m_view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    // Read before the forced layout, so this is the range that showing the outline produced by
    // itself.
    const int shown = tree->verticalScrollBar()->maximum();
    tree->doItemsLayout();
    EXPECT_EQ(tree->verticalScrollBar()->maximum(), shown);
}

// L1 holds a chain L2 to L70, each topic under the one before, and S after L2: the levels
// below L64 are left out.
nlohmann::json deep_minutes() {
    // Built from the inside out: L70 wraps an empty list, L69 wraps L70, and so on up to L2. Of
    // the 70 levels the model keeps 64, so L65 to L70, six topics, are left out.
    nlohmann::json below = nlohmann::json::array();
    for (int level = 70; level >= 2; --level) {
        const std::string name = "L" + std::to_string(level);
        below = nlohmann::json::array({{{"nodeId", name}, {"name", name}, {"subs", below}}});
    }
    // After the loop the list holds only L2, so S becomes the sibling right after it, which L2
    // would adopt if it were outdented.
    below.push_back({{"nodeId", "S"}, {"name", "S"}, {"subs", nlohmann::json::array()}});
    return {{"nodeId", "r"},
            {"name", "Weekly"},
            {"subs", nlohmann::json::array({{{"nodeId", "L1"}, {"name", "L1"}, {"subs", below}}})}};
}

// Own edits that would change which topics are left out: each participant ends up showing the
// server's outline down to the deepest level kept, and tells how many are left out.
TEST(MinutesDepth, OwnEditsNearTopicsLeftOutShowWhatTheServerHas) {
    constexpr int kA = 0, kB = 1;
    // What must hold for both participants after the edit: levels is the length of the chain of
    // first sub-topics, deepest the name at its end, and left_out the number of topics beyond the
    // depth limit.
    struct edit_case {
        const char* what;
        std::function<void(VLTest::MinutesMeeting&)> edit;
        int levels;
        const char* deepest;
        int left_out;
    };
    const edit_case cases[] = {
        {"B deletes L5 by the menu: its sub-topics go, those left out for their depth too",
         [](VLTest::MinutesMeeting& meeting) {
             // The path leads to L5. The whole chain below goes with it, L65 to L70 included, so
             // four levels stay and none is left out.
             meeting.delete_by_menu(kB, {0, 0, 0, 0, 0});
         },
         4, "L4", 0},
        {"B deletes the empty L5 with Backspace: L65 comes into range",
         [](VLTest::MinutesMeeting& meeting) {
             // Emptied first, because Backspace removes only an unnamed topic. L6 then moves up to
             // level 5 and the rest follow, so level 64 now holds L65, and L66 to L70 are the five
             // left out.
             QLineEdit* editor = meeting.edit(kB, {0, 0, 0, 0, 0});
             ASSERT_TRUE(editor);
             editor->clear();
             QTest::keyClick(editor, Qt::Key_Backspace);
             QApplication::processEvents();
         },
         treemodel::kMaxDepth, "L65", 5},
        {"A outdents L2, whose levels go deeper than kept, with S after it: nothing moves",
         [](VLTest::MinutesMeeting& meeting) {
             // With the cursor at 0 in a named sub-topic, Backspace asks for an outdent. It is
             // declined here, so 64 levels and six topics left out stay as they were.
             QLineEdit* editor = meeting.edit(kA, {0, 0}, 0);
             ASSERT_TRUE(editor);
             QTest::keyClick(editor, Qt::Key_Backspace);
             QApplication::processEvents();
         },
         treemodel::kMaxDepth, "L64", 6},
    };
    for (const edit_case& c : cases) {
        // A new meeting for each edit, settled before and after it, so that the outlines are
        // compared once the edit has reached both sides.
        VLTest::MinutesMeeting meeting(2, deep_minutes());
        meeting.settle();
        c.edit(meeting);
        meeting.settle();
        for (int who : {kA, kB}) {
            auto& view = meeting.of(who);
            QModelIndex deepest;
            int levels = 0;
            // Follows the first sub-topic from level to level until there is none. S is the second
            // one under L1, so it never enters the count.
            for (QModelIndex at = view.tree_model()->index(0, 0); at.isValid();
                 at = view.tree_model()->index(0, 0, at), ++levels)
                deepest = at;
            EXPECT_EQ(meeting.outline(who), meeting.outline(kA)) << c.what << " " << who;
            EXPECT_EQ(levels, c.levels) << c.what << " " << who;
            EXPECT_EQ(deepest.data().toString(), QString(c.deepest)) << c.what << " " << who;
            EXPECT_EQ(view.tree_model()->clipped_topics(), c.left_out) << c.what << " " << who;
            // The note's text must start with the number even when it is 0, as after the first
            // edit.
            EXPECT_TRUE(view.clipped_note()->text().startsWith(QString::number(c.left_out)))
                << c.what << " " << who;
        }
    }
}

TEST_F(MinutesViewTest, EscapeDropsANewEmptyTopicAndUndoesInANamedOne) {
    show_minutes({{"nodeId", "r"}, {"name", "Weekly"}, {"subs", QJsonArray{topic("a", "A")}}});
    // Adds an unnamed topic after A and opens its editor, which is the state Escape has to undo.
    ASSERT_TRUE(m_view->outline()->insert_row(1));
    ASSERT_TRUE(editor());
    QTest::keyClick(editor(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(outline(), "A");

    QLineEdit* line = edit({0}, 1);
    QTest::keyClicks(line, "b");
    EXPECT_EQ(line->text(), "Ab");
    // Here the editor stays and only its text goes back. The final check shows that neither the
    // typed letter nor the dropped topic was sent.
    QTest::keyClick(line, Qt::Key_Escape);
    EXPECT_EQ(line->text(), "A");
    EXPECT_TRUE(no_command());
}

TEST_F(MinutesViewTest,
       TheTopicMenuInsertsAndDeletesLikeEveryOutlineAndEditorsTakeTwentyCharacters) {
    show_minutes({{"nodeId", "r"}, {"name", "Weekly"}, {"subs", QJsonArray{topic("a", "A")}}});
    auto* tree = m_view->outline();
    // Column 1 holds the "more" cell, and a left click in it opens the topic menu.
    const QRect more = tree->visualRect(model()->index(0, 1));
    EXPECT_EQ(more.width(), meeting_minutes_view::kMoreColumnWidth);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, more.center());
    ASSERT_TRUE(tree->context_menu()->isVisible());
    QStringList texts;
    for (QAction* action : tree->context_menu()->actions()) texts << action->text();
    // The order matters too, since the actions are triggered by their position below.
    EXPECT_EQ(texts, (QStringList{"插入同级主题", "插入子主题", "删除当前主题"}));
    tree->context_menu()->actions()[1]->trigger();
    EXPECT_EQ(model()->rowCount(at({0})), 1);
    tree->context_menu()->hide();
    // Naming the inserted topic is what sends it to the server, so its command is queued only now.
    model()->setData(at({0, 0}), "A1");

    // The topic goes with its sub-topics, each deleted on the server.
    const QString a1 = next_command().value("params").toArray()[1].toObject()["nodeId"].toString();
    // A right click on the topic itself opens the same menu.
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, tree->visualRect(at({0})).center());
    tree->context_menu()->actions()[2]->trigger();
    tree->context_menu()->hide();
    EXPECT_EQ(outline(), "");
    // The topic is deleted first and its sub-topic second, in two commands.
    EXPECT_EQ(next_command(),
              (QJsonObject{{"command", "deleteSummary"}, {"params", QJsonArray{"S", "a"}}}));
    EXPECT_EQ(next_command(),
              (QJsonObject{{"command", "deleteSummary"}, {"params", QJsonArray{"S", a1}}}));
    EXPECT_TRUE(no_command());

    EXPECT_EQ(m_view->subject()->maxLength(), 20);
    ASSERT_TRUE(tree->insert_row(0));
    QLineEdit* line = editor();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->maxLength(), 20);
    EXPECT_EQ(line->placeholderText(), "输入会议纪要内容");
}

TEST_F(MinutesViewTest, TheMoreIconShowsOnlyUnderTheMouse) {
    meeting_minutes_delegate delegate;
    // Needed only to supply an index in column 1; its cells hold no data.
    QStandardItemModel cells(1, 2);
    for (bool hovered : {false, true}) {
        QImage cell(36, 36, QImage::Format_ARGB32);
        cell.fill(Qt::white);
        QPainter painter(&cell);
        QStyleOptionViewItem option;
        option.rect = cell.rect();
        if (hovered) option.state |= QStyle::State_MouseOver;
        delegate.paint(&painter, option, cells.index(0, 1));
        painter.end();
        // Counts the pixels that are no longer white. The two passes differ only in the mouse-over
        // state, so the icon must appear with it and leave the cell blank without it.
        int drawn = 0;
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 36; ++x) drawn += cell.pixel(x, y) != QColor(Qt::white).rgb();
        EXPECT_EQ(drawn > 0, hovered);
    }
    EXPECT_EQ(delegate.sizeHint({}, cells.index(0, 1)), QSize(36, 36));
}

class MinutesPanelTest : public VLTest::MinutesTest {
protected:
    // The list fault is set on the AppWorld singleton, which outlives a case. Resetting it here
    // covers a case that stops at a failed assertion before doing so itself.
    void TearDown() override {
        AppWorld::get().stand_in().httpFault("/MeetingServer/summary/getListByNode", "");
        MinutesTest::TearDown();
    }
};

TEST_F(MinutesPanelTest, APanelAtTheRightShowsTheServersMinutes) {
    VLTest::serve_meeting_minutes();
    QWidget window;
    window.resize(1000, 600);
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch takes the free width and pushes the panel to the right edge: with no margins it
    // starts at 1000 - 435 = 565.
    row->addStretch();
    auto* panel = new meeting_minutes_panel(&window);
    row->addWidget(panel);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Still loading, as the reply is handled only once the event loop runs in the wait below.
    EXPECT_TRUE(panel->loading());
    ASSERT_TRUE(VLTest::wait_until([&] { return panel->minutes_view()->isVisible(); }));
    EXPECT_FALSE(panel->loading());
    EXPECT_FALSE(panel->reload_button()->isVisible());

    EXPECT_EQ(panel->geometry(), QRect(1000 - 435, 0, 435, 600));
    EXPECT_EQ(panel->title()->text(), "会议纪要");
    EXPECT_EQ(panel->close_button()->text(), "关闭");
    auto* view = panel->minutes_view();
    EXPECT_EQ(view->subject()->text(), "周会");
    EXPECT_EQ(view->subject()->placeholderText(), "请输入会议主题");
    EXPECT_EQ(view->tree_model()->index(0, 0).data().toString(), "议程");
    EXPECT_EQ(view->outline()->header()->sectionSize(1), 36);
    // The pointer on the first topic's "more" cell shows its picture there.
    auto* tree = view->outline();
    const QRect more = tree->visualRect(view->tree_model()->index(0, 1));
    EXPECT_TRUE(VLTest::hover_until_drawn(&window, tree, more));
    const QImage picture = VLTest::save_screenshot(&window, "minutes_panel");
    // The same cell one row further down must stay white, so the picture belongs to the hovered
    // row alone.
    EXPECT_EQ(VLTest::non_white_in(picture, &window, tree, more.translated(0, more.height())), 0);
    // The panel's silver border runs down its left edge; the free space to its left is untouched.
    EXPECT_EQ(QColor(picture.pixel(1000 - 435, 300)), QColor("silver"));
    EXPECT_NE(QColor(picture.pixel(1000 - 436, 300)), QColor("silver"));

    QSignalSpy close(panel, &meeting_minutes_panel::request_close);
    panel->close_button()->click();
    EXPECT_EQ(close.count(), 1);
}

// A list nested deeper than the JSON reader takes: the panel shows the levels it keeps and
// tells how many topics it left out.
TEST_F(MinutesPanelTest, AListTooDeepForTheReaderShowsWhatItCanAndSaysSo) {
    constexpr int kLevels = 2000;
    AppWorld::get().stand_in().command(
        {{"cmd", "minutes"},
         {"node", "N"},
         {"root", {{"nodeId", "r"}, {"name", "周会"}, {"subs", nlohmann::json::array()}}}});
    // Hangs a chain of 2000 levels under the root that the command before it set up with no
    // topics.
    AppWorld::get().stand_in().command(
        {{"cmd", "minutesChain"}, {"node", "N"}, {"levels", kLevels}});
    meeting_minutes_panel panel(nullptr);
    panel.show();
    ASSERT_TRUE(VLTest::wait_until([&] { return panel.minutes_view()->isVisible(); }));
    auto* view = panel.minutes_view();
    EXPECT_EQ(view->subject()->text(), "周会");
    QModelIndex deepest;
    int levels = 0;
    for (QModelIndex at = view->tree_model()->index(0, 0); at.isValid();
         at = view->tree_model()->index(0, 0, at), ++levels)
        deepest = at;
    EXPECT_EQ(levels, treemodel::kMaxDepth);
    EXPECT_EQ(deepest.data().toString(), "L64");
    // 2000 - 64 = 1936, the number the note shows below.
    EXPECT_EQ(view->tree_model()->clipped_topics(), kLevels - treemodel::kMaxDepth);
    EXPECT_TRUE(view->clipped_note()->isVisible());
    EXPECT_EQ(view->clipped_note()->text(), "1936 个主题层级超过 64 层，未显示");
}

TEST_F(MinutesPanelTest, AFailedListOffersReloadAndARefusedRenameIsUndoneWithANote) {
    // Set before the panel is made, so that its first request for the list already fails.
    AppWorld::get().stand_in().httpFault("/MeetingServer/summary/getListByNode", "500");
    meeting_minutes_panel panel(nullptr);
    panel.show();
    // The overlay's animation is a picture Qt can play.
    QMovie animation(":/assets/loading.gif");
    EXPECT_TRUE(animation.isValid());
    EXPECT_EQ(animation.frameCount(), 8);
    ASSERT_TRUE(VLTest::wait_until([&] { return panel.reload_button()->isVisible(); }));
    EXPECT_EQ(panel.reload_button()->text(), "重新加载");
    EXPECT_FALSE(panel.minutes_view()->isVisible());
    EXPECT_FALSE(panel.loading());

    // The fault is lifted and the minutes are served before the click, because the click starts a
    // new load at once.
    AppWorld::get().stand_in().httpFault("/MeetingServer/summary/getListByNode", "");
    VLTest::serve_meeting_minutes();
    panel.reload_button()->click();
    EXPECT_TRUE(panel.loading());
    ASSERT_TRUE(VLTest::wait_until([&] { return panel.minutes_view()->isVisible(); }));

    // The server refuses our rename: the topic shows its name again, and the panel says so
    // for a while, without asking for the list.
    auto* model = panel.minutes_view()->tree_model();
    const QString name = model->index(0, 0).data().toString();
    ASSERT_TRUE(model->setData(model->index(0, 0), "新议程"));
    // Counted after both loads are over, so a request caused by the refusal would raise the
    // number.
    const size_t before = VLTest::requests_to("/MeetingServer/summary/getListByNode").size();
    // The refusal arrives as a message about the topic with id "a", not as a reply to the rename.
    m_front->send(
        {{"method", "handle_meetingminutes_msg"},
         {"params",
          QJsonObject{{"fromSessionId", "S"}, {"topicType", 6}, {"action", 6}, {"topicId", "a"}}}});
    QLabel* note = panel.minutes_view()->refused_note();
    ASSERT_TRUE(VLTest::wait_until([&] { return note->isVisible(); }));
    EXPECT_EQ(note->text(), "主题“新议程”未能保存");
    EXPECT_EQ(model->index(0, 0).data().toString(), name);
    EXPECT_FALSE(panel.loading());
    // The note must go away by itself; the limit is its display time plus two seconds. The
    // requests are counted after that, so one made while the note was up would be noticed.
    EXPECT_TRUE(VLTest::wait_until([&] { return !note->isVisible(); },
                                   meeting_minutes_view::kRefusedNoteMs + 2000));
    EXPECT_EQ(VLTest::requests_to("/MeetingServer/summary/getListByNode").size(), before);
}

}  // namespace
