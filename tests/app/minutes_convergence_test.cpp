// Participants editing the minutes at once, through their views' keys and menus, against the
// stand-in's minutes book as the server: once every message has arrived, every outline is the
// server's.
#include "app/minutes_meeting.h"

#include "model/treemodel.h"
#include "view/meeting_minutes_treeview.h"
#include "view/meeting_minutes_view.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using VLTest::MinutesMeeting;
using json = nlohmann::json;
using namespace VLTest::minutes_json;

namespace {

// Participants are addressed by index; each meeting here is made with two, so 0 and 1 are the
// valid ones.
constexpr int kA = 0;
constexpr int kB = 1;

// Events are processed after the key so that what it queued is done before the next step. A null
// editor ends only this helper: the failure is recorded and the case goes on.
void key(QLineEdit* editor, Qt::Key pressed) {
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, pressed);
    QApplication::processEvents();
}

// Backspace at the start of a sub-topic.
void outdent(MinutesMeeting& meeting, int who, std::vector<int> rows) {
    // The rows are a path from the top level: in P(T1,T2,T3),Q the path {0, 1} is T2. The last
    // argument puts the cursor at 0, where Backspace moves the topic instead of erasing a
    // character.
    key(meeting.edit(who, std::move(rows), 0), Qt::Key_Backspace);
}

// The topic emptied, then Backspace: it goes alone, its sub-topics promoted.
void remove_alone(MinutesMeeting& meeting, int who, std::vector<int> rows) {
    // The editor is checked here as well as in key(), because clear() uses it first.
    QLineEdit* editor = meeting.edit(who, std::move(rows));
    ASSERT_TRUE(editor);
    editor->clear();
    key(editor, Qt::Key_Backspace);
}

// Tab makes the topic a sub-topic of the one before it at its level: with T1,T2,T3 and the path
// {2}, T3 goes into T2.
void indent(MinutesMeeting& meeting, int who, std::vector<int> rows) {
    key(meeting.edit(who, std::move(rows)), Qt::Key_Tab);
}

// Return at the end of a topic, the new one named, and the empty one after it dropped again.
void add_after(MinutesMeeting& meeting, int who, std::vector<int> rows, const char* name) {
    // The editor is asked for again before each key, since Return moves the typing to another
    // topic. Without the closing Escape, the empty topic opened by the second Return would stay in
    // the outline.
    key(meeting.edit(who, std::move(rows)), Qt::Key_Return);
    QTest::keyClicks(meeting.editor(who), name);
    key(meeting.editor(who), Qt::Key_Return);
    key(meeting.editor(who), Qt::Key_Escape);
}

// Return at the start of the second topic, Down to that topic, Tab: it goes into the new one.
void indent_into_new_topic(MinutesMeeting& meeting) {
    // From T1,T2,T3: Return puts an unnamed topic at row 1 and pushes T2 to row 2, Down goes to
    // T2, and Tab moves it into the unnamed one, giving T1,(T2),T3.
    key(meeting.edit(kA, {1}, 0), Qt::Key_Return);
    key(meeting.editor(kA), Qt::Key_Down);
    key(meeting.editor(kA), Qt::Key_Tab);
}

// Uses EXPECT so that both participants are compared even if the first differs.
void expect_outlines_the_servers(const MinutesMeeting& meeting, const char* name) {
    for (int who : {kA, kB})
        EXPECT_EQ(meeting.outline(who), meeting.server_outline())
            << name << ", participant " << who << ": "
            << meeting.first_difference(who).toStdString();
}

// Concurrent edits and the server's order, as seen with two real outlines before; after the
// last message both outlines are the server's.
TEST(MinutesConvergence, EditsThatCrossOnTheirWayEndAsTheServerAppliedThem) {
    const json flat = minutes({topic("T1"), topic("T2"), topic("T3")});
    // Outlines are written with commas between siblings and parentheses around sub-topics: this
    // one reads P(T1,T2,T3),Q.
    const json nested = minutes({topic("P", {topic("T1"), topic("T2"), topic("T3")}), topic("Q")});
    // Each case sets its own order of serve() and deliver(); what it leaves waiting is handled by
    // the settle() after it. `server` is the outline expected on the server at the end.
    const struct {
        const char* name;
        json start;
        std::function<void(MinutesMeeting&)> edits;
        const char* server;
    } cases[] = {
        {"A deletes T1 by the menu while B indents T2 into it",
         minutes({topic("T0"), topic("T1"), topic("T2"), topic("T3")}),
         [](MinutesMeeting& meeting) {
             // B still shows T1 when it indents. The server deletes T1 first, so the move names a
             // parent that is gone and T2 stays at the top level.
             meeting.delete_by_menu(kA, {1});
             indent(meeting, kB, {2});
             meeting.serve(kA);
             meeting.serve(kB);
         },
         "T0,T2,T3"},
        {"A outdents T2 while B outdents T3", nested,
         [](MinutesMeeting& meeting) {
             // Served first, A's outdent makes P(T1),T2(T3),Q, as T2 adopts the sibling below it.
             // B's outdent then puts T3 directly after P, which takes it out of T2 and in front of
             // it.
             outdent(meeting, kA, {0, 1});
             outdent(meeting, kB, {0, 2});
             meeting.serve(kA);
             meeting.serve(kB);
         },
         "P(T1),T3,T2,Q"},
        {"both add a topic after the last", flat,
         [](MinutesMeeting& meeting) {
             // Both creations ask for the place right after T3. A's gives T1,T2,T3,a; B's, served
             // second, goes between T3 and a.
             add_after(meeting, kA, {2}, "a");
             add_after(meeting, kB, {2}, "b");
             meeting.serve(kA);
             meeting.serve(kB);
         },
         "T1,T2,T3,b,a"},
        {"A deletes P with its sub-topics while B outdents T2", nested,
         [](MinutesMeeting& meeting) {
             // T2 went with P before B's outdent is served, so that move has nothing left to act
             // on.
             meeting.delete_by_menu(kA, {0});
             outdent(meeting, kB, {0, 1});
             meeting.serve(kA);
             meeting.serve(kB);
         },
         "Q"},
        {"A deletes P with the sub-topics it shows; B's b, added meanwhile, stays", nested,
         [](MinutesMeeting& meeting) {
             // B's b is on the server, but its notice has not been delivered to A. A's deletion
             // therefore covers only P, T1, T2 and T3, and b comes up to the place P had.
             add_after(meeting, kB, {0, 0}, "b");
             meeting.serve(kB);
             meeting.delete_by_menu(kA, {0});
             meeting.serve(kA);
         },
         "b,Q"},
        {"B's topic arrives while A's new one is open, unnamed", flat,
         [](MinutesMeeting& meeting) {
             // A's unnamed topic is open at row 1 while B's notice is delivered. The typing must
             // still go into that topic, leaving a between T1 and T2.
             key(meeting.edit(kA, {0}), Qt::Key_Return);
             add_after(meeting, kB, {2}, "b");
             meeting.serve(kB);
             meeting.deliver(kA);
             QTest::keyClicks(meeting.editor(kA), "a");
             key(meeting.editor(kA), Qt::Key_Return);
             key(meeting.editor(kA), Qt::Key_Escape);
         },
         "T1,a,T2,T3,b"},
        {"A indents T2 into a new topic not named yet", flat, indent_into_new_topic, "T1,(T2),T3"},
        {"A outdents a new topic typed after T1, before its creation left: it adopts T2 and T3",
         nested,
         [](MinutesMeeting& meeting) {
             // N is typed but not confirmed. The cursor goes to 0 so that Backspace outdents
             // instead of erasing, and to the end again so that Return opens a topic after N, not
             // before it. N leaves P with the siblings below it, T2 and T3.
             key(meeting.edit(kA, {0, 0}), Qt::Key_Return);
             QTest::keyClicks(meeting.editor(kA), "N");
             meeting.editor(kA)->setCursorPosition(0);
             key(meeting.editor(kA), Qt::Key_Backspace);
             key(meeting.editor(kA), Qt::Key_End);
             key(meeting.editor(kA), Qt::Key_Return);
             key(meeting.editor(kA), Qt::Key_Escape);
             meeting.serve(kA);
         },
         "P(T1),N(T2,T3),Q"},
        {"the server refuses A's indent", flat,
         [](MinutesMeeting& meeting) {
             // Set up before the indent, so that its move is the call refused. A's outline then
             // has to go back to T1,T2,T3 by itself.
             meeting.fail_next("moveSummary");
             indent(meeting, kA, {1});
         },
         "T1,T2,T3"},
        {"A drops that new topic with Escape; T2 takes its place", flat,
         [](MinutesMeeting& meeting) {
             // The outline is T1,(T2),T3 here, so the path {1} is the unnamed topic; dropping it
             // brings T2 back to row 1.
             indent_into_new_topic(meeting);
             key(meeting.edit(kA, {1}), Qt::Key_Escape);
         },
         "T1,T2,T3"},
    };
    // A new meeting for each case keeps one case's waiting messages and failures out of the next.
    for (const auto& c : cases) {
        MinutesMeeting meeting(2, c.start);
        // The edits find topics by row, so both outlines must show the start before any key is
        // pressed.
        meeting.settle();
        c.edits(meeting);
        meeting.settle();
        EXPECT_EQ(meeting.server_outline(), c.server) << c.name;
        expect_outlines_the_servers(meeting, c.name);
    }
}

// Edits from a start; afterwards the server has that outline, and the test checks what is shown.
struct edits_case {
    const char* name;
    json start;
    std::function<void(MinutesMeeting&)> edits;
    // The outline in the same notation as above, compared as text.
    const char* server;
    // What this means depends on the reader given to run(): the minutes' name on the server in one
    // test, the note A shows in the others.
    const char* shown;
};

// Two participants make the case's edits; `shown` reads what the case expects to be shown.
void run(const edits_case& c, const std::function<QString(const MinutesMeeting&)>& shown) {
    // The second settle() delivers whatever the edits left on its way, so the checks see the final
    // state. lost_text() has to be empty in every case, also where a note is expected.
    MinutesMeeting meeting(2, c.start);
    meeting.settle();
    c.edits(meeting);
    meeting.settle();
    EXPECT_EQ(meeting.server_outline(), c.server) << c.name;
    EXPECT_EQ(shown(meeting), c.shown) << c.name;
    EXPECT_EQ(meeting.lost_text(), "") << c.name;
    expect_outlines_the_servers(meeting, c.name);
}

// Rename T2 in the participant's outline: its editor, the text replaced and not confirmed yet.
QLineEdit* type_over(MinutesMeeting& meeting, int who, std::vector<int> rows, const char* text) {
    // Works for any path, not only T2's. Nothing is confirmed until the caller presses Return, so
    // a case can let messages arrive in between.
    QLineEdit* editor = meeting.edit(who, std::move(rows));
    // ASSERT is not possible in a function that returns a value; callers check the pointer
    // themselves or pass it to key(), which does.
    if (!editor) return nullptr;
    editor->selectAll();
    QTest::keyClicks(editor, text);
    return editor;
}

// What a participant typed or confirmed survives every order of lists, notices and edits.
TEST(MinutesConvergence, TypedAndConfirmedTextSurvivesListsNoticesAndOthersEdits) {
    const json flat = minutes({topic("T1"), topic("T2"), topic("T3")});
    const edits_case cases[] = {
        {"A's list is made before A's rename reaches the server", flat,
         [](MinutesMeeting& meeting) {
             key(type_over(meeting, kA, {1}, "Alpha"), Qt::Key_Return);
             key(meeting.editor(kA), Qt::Key_Escape);
             meeting.of(kA).load();
             // The rename has not been served, so this list still says T2. A must go on showing
             // Alpha when it arrives.
             ASSERT_TRUE(meeting.serve_list(kA));
             ASSERT_TRUE(meeting.deliver_list(kA));
             EXPECT_EQ(meeting.outline(kA), "T1,Alpha,T3");
         },
         "T1,Alpha,T3", "Weekly"},
        {"A types over T2 while B's rename of it arrives", flat,
         [](MinutesMeeting& meeting) {
             // The pointer is kept to prove below that the same editor is still open after B's
             // rename came in; a new one would have lost the text typed so far.
             QLineEdit* typing = type_over(meeting, kA, {1}, "Alpha");
             key(type_over(meeting, kB, {1}, "Beta"), Qt::Key_Return);
             key(meeting.editor(kB), Qt::Key_Escape);
             meeting.serve(kB);
             // deliver() returns false once nothing waits for A, which ends the loop.
             while (meeting.deliver(kA)) {
             }
             ASSERT_EQ(meeting.editor(kA), typing);
             EXPECT_EQ(typing->text(), "Alpha");
             // Confirmed after Beta was served, so Alpha is the later rename and wins for both
             // participants.
             key(typing, Qt::Key_Return);
             key(meeting.editor(kA), Qt::Key_Escape);
         },
         "T1,Alpha,T3", "Weekly"},
        {"A types a subject when a reload comes", flat,
         [](MinutesMeeting& meeting) {
             // The reload brings the old name while Monthly is typed but not confirmed. The field
             // must keep the typed text, and Return then makes it the server's name.
             QLineEdit* subject = meeting.of(kA).subject();
             subject->selectAll();
             QTest::keyClicks(subject, "Monthly");
             meeting.of(kA).load();
             meeting.settle();
             EXPECT_EQ(subject->text(), "Monthly");
             key(subject, Qt::Key_Return);
             key(meeting.editor(kA), Qt::Key_Escape);
         },
         "T1,T2,T3", "Monthly"},
        {"B types a sub-topic of T1 while A deletes T1, A first", flat,
         [](MinutesMeeting& meeting) {
             // Return and Tab make a new sub-topic of T1, named kid. Its creation is served after
             // T1's deletion, yet the text is kept: kid takes the place T1 had.
             key(meeting.edit(kB, {0}), Qt::Key_Return);
             key(meeting.editor(kB), Qt::Key_Tab);
             QTest::keyClicks(meeting.editor(kB), "kid");
             key(meeting.editor(kB), Qt::Key_Return);
             key(meeting.editor(kB), Qt::Key_Escape);
             meeting.delete_by_menu(kA, {0});
             meeting.serve(kA);
             meeting.serve(kB);
         },
         "kid,T2,T3", "Weekly"},
        {"B renames T2 while A deletes it, A first: B is told", flat,
         [](MinutesMeeting& meeting) {
             // B's rename is served after the deletion and finds no T2. Unlike kid above it cannot
             // be kept, so B has to be told.
             key(type_over(meeting, kB, {1}, "Beta"), Qt::Key_Return);
             key(meeting.editor(kB), Qt::Key_Escape);
             meeting.delete_by_menu(kA, {1});
             meeting.serve(kA);
             meeting.serve(kB);
             // Settled within the case because the note checked is B's, and it appears only once
             // the answer has arrived; `shown` reads something else in this test.
             meeting.settle();
             const QLabel* told = meeting.of(kB).refused_note();
             EXPECT_TRUE(told->isVisible());
             // The note says that the topic "Beta" could not be saved.
             EXPECT_EQ(told->text(), "主题“Beta”未能保存");
         },
         "T1,T3", "Weekly"},
    };
    // Reads the name from the server's copy, so a subject typed by a participant counts only once
    // it has been stored.
    for (const auto& c : cases)
        run(c, [](const MinutesMeeting& meeting) {
            return QString::fromStdString(meeting.server_minutes().value("name", ""));
        });
}

// The note A shows; empty: none.
QString note_of_a(const MinutesMeeting& meeting) {
    // Visibility decides: a hidden label may still hold an earlier text.
    const QLabel* note = meeting.of(kA).refused_note();
    return note->isVisible() ? note->text() : QString();
}

// A's creation reaches the server and is refused three times, each time sent again.
void refuse_creation_thrice(MinutesMeeting& meeting) {
    // The caller must have set up the failures with fail_next(). Each round serves one creation
    // and delivers its refusal, after which A sends it again; at the end the fourth attempt is on
    // its way, and the case can act before it is answered.
    for (int refusal = 0; refusal < 3; ++refusal) {
        ASSERT_TRUE(meeting.serve(kA));
        ASSERT_TRUE(meeting.deliver(kA));
    }
}

// Refused and lost edits: each ends with every outline the server's, and the participant who
// made the edit told what became of it, only when something it typed or did did not stay.
TEST(MinutesConvergence, RefusedEditsEndAsTheServerHasThemAndTellOnlyWhatWasLost) {
    const json flat = minutes({topic("T1"), topic("T2"), topic("T3")});
    // `shown`: the note A shows at the end; empty: none.
    const edits_case cases[] = {
        {"the server refuses A's new topic for good: sent again three times, then undone", flat,
         [](MinutesMeeting& meeting) {
             // Four failures cover the first attempt and the three repeats, which is also the
             // number of commands the server should have seen. The note says that "kid" could not
             // be saved.
             for (int refusal = 0; refusal < 4; ++refusal) meeting.fail_next("createSummary");
             add_after(meeting, kA, {2}, "kid");
             meeting.settle();
             EXPECT_EQ(meeting.commands_served(), 4);
         },
         "T1,T2,T3", "主题“kid”未能保存"},
        {"the server refuses A's new topic for good while A's new name for it is on its way: "
         "one line, naming it as typed last",
         flat,
         [](MinutesMeeting& meeting) {
             for (int refusal = 0; refusal < 4; ++refusal) meeting.fail_next("createSummary");
             add_after(meeting, kA, {2}, "kid");
             refuse_creation_thrice(meeting);
             // The rename is confirmed while the fourth creation is still waiting. Both fail, but
             // they concern one topic, so the note has one line with the later name.
             key(type_over(meeting, kA, {3}, "kid2"), Qt::Key_Return);
             key(meeting.editor(kA), Qt::Key_Escape);
         },
         "T1,T2,T3", "主题“kid2”未能保存"},
        {"the server refuses A's new topic for good while A types over it: the text goes with it",
         flat,
         [](MinutesMeeting& meeting) {
             for (int refusal = 0; refusal < 4; ++refusal) meeting.fail_next("createSummary");
             add_after(meeting, kA, {2}, "kid");
             refuse_creation_thrice(meeting);
             // Here kid2 is only typed, without Return, so when the last refusal removes the topic
             // the note uses the confirmed name, kid.
             ASSERT_TRUE(type_over(meeting, kA, {3}, "kid2"));
             ASSERT_TRUE(meeting.serve(kA));
             ASSERT_TRUE(meeting.deliver(kA));
         },
         "T1,T2,T3", "主题“kid”未能保存"},
        {"A's new topic is given up while its link is down, the answer to its new name lost: "
         "one line, naming it as typed last",
         flat,
         [](MinutesMeeting& meeting) {
             meeting.fail_next("createSummary");
             add_after(meeting, kA, {2}, "kid");
             meeting.drop_link(kA);
             meeting.restore_link(kA);
             key(type_over(meeting, kA, {3}, "kid2"), Qt::Key_Return);
             key(meeting.editor(kA), Qt::Key_Escape);
             // The list asked for when the link came back is made before the new name arrives.
             ASSERT_TRUE(meeting.serve_list(kA));
             // Dropping the link now loses the answer to the rename, while the list already made
             // can still be delivered.
             meeting.drop_link(kA);
             // It lacks the topic: sent again while the link is down, each refused at once, until
             // given up.
             ASSERT_TRUE(meeting.deliver_list(kA));
             // Runs kCreateRetries + 1 turns of the event loop, so that A gives up before the link
             // is restored; a repeat sent after that could reach the server.
             for (int refusal = 0; refusal <= mardusk::velorin::model::treemodel::kCreateRetries;
                  ++refusal)
                 QApplication::processEvents();
             meeting.restore_link(kA);
         },
         "T1,T2,T3", "主题“kid2”未能保存"},
        {"A's new topic and its rename are refused: the topic goes again as kid2", flat,
         [](MinutesMeeting& meeting) {
             // Only the first creation is refused. The rename fails because the server has no such
             // topic yet, but the repeated creation carries the new name, so nothing is lost and
             // no note appears.
             meeting.fail_next("createSummary");
             add_after(meeting, kA, {2}, "kid");
             key(type_over(meeting, kA, {3}, "kid2"), Qt::Key_Return);
             key(meeting.editor(kA), Qt::Key_Escape);
         },
         "T1,T2,T3,kid2", ""},
        {"A deletes the topic it is typing Zed into", flat,
         [](MinutesMeeting& meeting) {
             // Zed is lost by A's own deletion, so there is nothing to tell.
             ASSERT_TRUE(type_over(meeting, kA, {1}, "Zed"));
             meeting.delete_by_menu(kA, {1});
         },
         "T1,T3", ""},
        {"A indents T3 into its new topic P, whose creation is refused once", flat,
         [](MinutesMeeting& meeting) {
             // The move of T3 is served while the server does not have P yet and is refused. P is
             // created at the second attempt, but T3 stays at the top level, and the note says it
             // could not be moved.
             meeting.fail_next("createSummary");
             add_after(meeting, kA, {1}, "P");
             indent(meeting, kA, {3});
         },
         "T1,T2,P,T3", "主题“T3”未能移动"},
        {"A renames T2 while its link is down, then B renames it, then A again", flat,
         [](MinutesMeeting& meeting) {
             meeting.drop_link(kA);
             key(type_over(meeting, kA, {1}, "Alpha"), Qt::Key_Return);
             key(meeting.editor(kA), Qt::Key_Escape);
             // With the link down the rename fails at once and T2 shows again.
             EXPECT_EQ(meeting.outline(kA), "T1,T2,T3");
             meeting.restore_link(kA);
             key(type_over(meeting, kB, {1}, "Beta"), Qt::Key_Return);
             key(meeting.editor(kB), Qt::Key_Escape);
             meeting.settle();
             // A's failed Alpha must not hold off B's later rename. The same is tried below with
             // Alpha2, which did succeed, against Gamma. The note about Alpha is still there at
             // the end.
             EXPECT_EQ(meeting.outline(kA), "T1,Beta,T3");
             key(type_over(meeting, kA, {1}, "Alpha2"), Qt::Key_Return);
             key(meeting.editor(kA), Qt::Key_Escape);
             meeting.settle();
             key(type_over(meeting, kB, {1}, "Gamma"), Qt::Key_Return);
             key(meeting.editor(kB), Qt::Key_Escape);
         },
         "T1,Gamma,T3", "主题“Alpha”未能保存"},
        {"A indents T2 while its link is down, then B deletes T1", flat,
         [](MinutesMeeting& meeting) {
             meeting.drop_link(kA);
             indent(meeting, kA, {1});
             // The indent is undone at once, so T2 is a top-level topic again when T1 is deleted.
             EXPECT_EQ(meeting.outline(kA), "T1,T2,T3");
             meeting.restore_link(kA);
             meeting.delete_by_menu(kB, {0});
             meeting.of(kA).load();
         },
         "T2,T3", "主题“T2”未能移动"},
        {"B adds and renames topics while A's link is down", flat,
         [](MinutesMeeting& meeting) {
             meeting.drop_link(kA);
             add_after(meeting, kB, {2}, "b");
             key(type_over(meeting, kB, {0}, "One"), Qt::Key_Return);
             key(meeting.editor(kB), Qt::Key_Escape);
             // Everything is served while A is cut off, so A has to catch up from the list it asks
             // for when its link returns.
             meeting.settle();
             meeting.restore_link(kA);
         },
         "One,T2,T3,b", ""},
        {"A's link drops before the answers to its new topic and rename come", flat,
         [](MinutesMeeting& meeting) {
             add_after(meeting, kA, {2}, "kid");
             key(type_over(meeting, kA, {0}, "One"), Qt::Key_Return);
             key(meeting.editor(kA), Qt::Key_Escape);
             // Loses the answers to both edits. The list that follows has to settle them: kid must
             // not be created twice, and A's One must not hold off B's Two afterwards.
             meeting.drop_link(kA);
             meeting.restore_link(kA);
             meeting.settle();
             key(type_over(meeting, kB, {0}, "Two"), Qt::Key_Return);
             key(meeting.editor(kB), Qt::Key_Escape);
         },
         "Two,T2,T3,kid", ""},
        {"A removes P with its sub-topics while its link is down: one line names P",
         minutes({topic("P", json::array({topic("C1", json::array({topic("C2")}))})), topic("Q")}),
         [](MinutesMeeting& meeting) {
             meeting.drop_link(kA);
             // Three topics are removed by one action, so the note has one line, naming the
             // topmost.
             meeting.delete_by_menu(kA, {0});
             meeting.restore_link(kA);
         },
         "P(C1(C2)),Q", "主题“P”未能删除"},
        {"A renames T1 and indents T3 while its link is down: the note lists both", flat,
         [](MinutesMeeting& meeting) {
             // Two separate edits fail, so the note has two lines in the order they were made: the
             // name typed for T1, then the move of T3.
             meeting.drop_link(kA);
             key(type_over(meeting, kA, {0}, "One"), Qt::Key_Return);
             key(meeting.editor(kA), Qt::Key_Escape);
             indent(meeting, kA, {2});
             meeting.restore_link(kA);
         },
         "T1,T2,T3", "主题“One”未能保存\n主题“T3”未能移动"},
    };
    for (const auto& c : cases) run(c, note_of_a);
}

// A list may show own edits whose answers have not come yet, and may overtake notices of what
// the server applied before it was made: neither is applied twice. An outdent applied again
// would make the topic adopt its siblings once more, yet a topic dragged among its siblings moves
// to the parent it has too: a list asked for then tells. Once a removal of a topic the list holds
// is heard, what follows is newer than the list. Topics it leaves out for their depth are on it
// too.
TEST(MinutesConvergence, AListAheadOfTheAnswersAndNoticesIsNotAppliedAgain) {
    const json nested = minutes({topic("P", {topic("T1"), topic("T2"), topic("T3")}), topic("Q")});
    // A's link comes back: the list it asks for, the copy of the server's to come, waits.
    const auto link_back = [](MinutesMeeting& meeting) {
        // Afterwards A's request for a list is waiting, and the case chooses when it is answered.
        meeting.drop_link(kA);
        meeting.restore_link(kA);
    };
    // That list is made once the server has applied what came before, and arrives first.
    const auto list_for_a = [](MinutesMeeting& meeting) {
        // The list shows the server as it is at this call, so edits it should contain must be
        // served before. It is delivered ahead of the notices still waiting for A.
        ASSERT_TRUE(meeting.serve_list(kA));
        ASSERT_TRUE(meeting.deliver_list(kA));
    };
    // B drags T1 below T3 through its model: T1 adopts T2 and T3, and stays first under P.
    const auto drag_t1_below_t3 = [](MinutesMeeting& meeting) {
        // Done on the model, as no key makes this move here. It is served at once, but A's notice
        // waits for deliver(kA).
        auto* outline = meeting.of(kB).tree_model();
        const QModelIndex p = outline->index(0, 0);
        ASSERT_TRUE(outline->moveRow(p, 0, p, 2));
        meeting.serve(kB);
    };
    // A chain of two levels more than kept: D1 to D63, then D66 once D64 and D65 are removed.
    const std::vector<int> deepest(mardusk::velorin::model::treemodel::kMaxDepth, 0);
    // Builds D1(D2(...(D63(D66: 64 topics with 63 parentheses opened, which the last step closes.
    // The case below keeps a pointer into this string, so it must be finished before the table and
    // not change after.
    std::string chain_after_removals;
    for (int level = 1; level <= 66; ++level)
        if (level < 64 || level > 65)
            chain_after_removals += (level > 1 ? "(D" : "D") + std::to_string(level);
    chain_after_removals += std::string(63, ')');
    const edits_case cases[] = {
        {"B's outdent reaches A after the list A asked for when its link came back", nested,
         [&](MinutesMeeting& meeting) {
             // The list already holds the outdent, P(T1),T2(T3),Q, so the notice that follows must
             // leave the outline as it is.
             link_back(meeting);
             outdent(meeting, kB, {0, 1});
             meeting.serve(kB);
             list_for_a(meeting);
             ASSERT_TRUE(meeting.deliver(kA));
             EXPECT_EQ(meeting.outline(kA), "P(T1),T2(T3),Q");
         },
         "P(T1),T2(T3),Q", ""},
        {"after that list, B drags T1 to the end of P: only a list tells A it adopted T2 and T3",
         nested,
         [&](MinutesMeeting& meeting) {
             link_back(meeting);
             list_for_a(meeting);
             // T1 had P as its parent before the move too, so the notice alone does not show A the
             // adoption. The outline stays P(T1,T2,T3),Q until the next list brings P(T1(T2,T3)).
             drag_t1_below_t3(meeting);
             ASSERT_TRUE(meeting.deliver(kA));
             EXPECT_EQ(meeting.outline(kA), "P(T1,T2,T3),Q");
             list_for_a(meeting);
             EXPECT_EQ(meeting.outline(kA), "P(T1(T2,T3)),Q");
         },
         "P(T1(T2,T3)),Q", ""},
        {"after that list, B removes Q, then moves T1 to the end of P: it adopts T2 and T3", nested,
         [&](MinutesMeeting& meeting) {
             link_back(meeting);
             list_for_a(meeting);
             // Q is on A's list, so hearing of its removal proves that the move after it is newer
             // than the list. A can then apply the move directly, and no second list is needed.
             meeting.delete_by_menu(kB, {1});
             meeting.serve(kB);
             drag_t1_below_t3(meeting);
             while (meeting.deliver(kA)) {
             }
             EXPECT_EQ(meeting.outline(kA), "P(T1(T2,T3))");
         },
         "P(T1(T2,T3))", ""},
        {"B removes D64, then D65 its list brought up; A hears both before its older list",
         minutes(chain(66)),
         [&](MinutesMeeting& meeting) {
             // This list is made with all 66 topics and held back until A has heard both removals;
             // it must not bring D64 or D65 back.
             meeting.of(kA).load();
             ASSERT_TRUE(meeting.serve_list(kA));
             remove_alone(meeting, kB, deepest);
             meeting.serve(kB);
             // Its answer: only a list shows the topic that came up in its place.
             ASSERT_TRUE(meeting.deliver(kB));
             ASSERT_TRUE(meeting.serve_list(kB));
             ASSERT_TRUE(meeting.deliver_list(kB));
             // The same path now leads to D65, which moved up a level when D64 went.
             remove_alone(meeting, kB, deepest);
             meeting.serve(kB);
             while (meeting.deliver(kA)) {
             }
             ASSERT_TRUE(meeting.deliver_list(kA));
         },
         chain_after_removals.c_str(), ""},
        {"A's rename cannot leave while the answers to its outdent and new topic are lost", nested,
         [&](MinutesMeeting& meeting) {
             link_back(meeting);
             outdent(meeting, kA, {0, 1});
             add_after(meeting, kA, {2}, "a");
             while (meeting.serve(kA)) {
             }
             // The list shows the outdent and the new topic, so A can take both as done even
             // though dropping the link loses their answers. Only the rename of Q, made while the
             // link is down, fails.
             list_for_a(meeting);
             meeting.drop_link(kA);
             key(type_over(meeting, kA, {2}, "Quux"), Qt::Key_Return);
             key(meeting.editor(kA), Qt::Key_Escape);
             EXPECT_EQ(meeting.outline(kA), "P(T1),T2(T3),Q,a");
             meeting.restore_link(kA);
         },
         "P(T1),T2(T3),Q,a", "主题“Quux”未能保存"},
        {"B's outdent reaches A after A's list that holds it and A's own indent",
         minutes({topic("P", {topic("T1"), topic("T2"), topic("T3")}), topic("Q"), topic("R")}),
         [&](MinutesMeeting& meeting) {
             link_back(meeting);
             outdent(meeting, kB, {0, 1});
             meeting.serve(kB);
             // A has not heard of the outdent yet, so the path {2} is R in its outline and Tab
             // puts it into Q; after the outdent it would be Q itself. R is then {1, 0}, and a is
             // added after it.
             indent(meeting, kA, {2});
             add_after(meeting, kA, {1, 0}, "a");
             while (meeting.serve(kA)) {
             }
             list_for_a(meeting);
             ASSERT_TRUE(meeting.deliver(kA));
             EXPECT_EQ(meeting.outline(kA), "P(T1),T2(T3),Q(R,a)");
         },
         "P(T1),T2(T3),Q(R,a)", ""},
        {"A removes a chain deeper than kept while a list made before is on its way",
         minutes(chain(70)),
         [&](MinutesMeeting& meeting) {
             // Made before the removal, this list still holds the chain. It is left for settle()
             // to deliver last, and must not bring the topics back.
             meeting.of(kA).load();
             ASSERT_TRUE(meeting.serve_list(kA));
             meeting.delete_by_menu(kA, {0});
             while (meeting.serve(kA)) {
             }
             while (meeting.deliver(kA)) {
             }
         },
         "", ""},
        {"A removes D5 of a chain of 70: the levels left out below it go too", minutes(chain(70)),
         [&](MinutesMeeting& meeting) {
             // Five zeros lead to D5. The chain has six levels more than the 64 kept, and these
             // must go with D5 as well, so no topic may still be counted as left out.
             meeting.delete_by_menu(kA, {0, 0, 0, 0, 0});
             meeting.settle();
             for (int who : {kA, kB}) EXPECT_EQ(meeting.of(who).tree_model()->clipped_topics(), 0);
         },
         "D1(D2(D3(D4)))", ""},
        {"A's new topic under P, which B removed, is refused unheard; A renames it while down",
         nested,
         [&](MinutesMeeting& meeting) {
             meeting.delete_by_menu(kB, {0});
             meeting.serve(kB);
             // The deletion is already served, so the parent A gives for its topic is gone. The
             // notice then removes P from A's outline and leaves Q,a, where the path {1} is the
             // new topic.
             add_after(meeting, kA, {0, 0}, "a");
             ASSERT_TRUE(meeting.deliver(kA));
             meeting.drop_link(kA);
             // The creation still has to be repeated once the link is back, and it takes the
             // latest name with it. The rename made while the link was down is therefore not lost,
             // and no note is expected.
             key(type_over(meeting, kA, {1}, "ab"), Qt::Key_Return);
             key(meeting.editor(kA), Qt::Key_Escape);
             meeting.restore_link(kA);
         },
         "Q,ab", ""},
    };
    for (const auto& c : cases) run(c, note_of_a);
}

}  // namespace
