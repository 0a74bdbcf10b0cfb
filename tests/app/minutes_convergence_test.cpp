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
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using VLTest::MinutesMeeting;
using json = nlohmann::json;

namespace {

constexpr int kA = 0;
constexpr int kB = 1;

json topic(const char* name, json subs = json::array()) {
    return {{"nodeId", std::string("id-") + name}, {"name", name}, {"subs", std::move(subs)}};
}

json minutes(json subs) {
    return {{"nodeId", "r"}, {"name", "Weekly"}, {"subs", std::move(subs)}};
}

// D1 holding D2 and so on down to the given level: a list of one topic.
json chain(int levels) {
    json below = json::array();
    for (int level = levels; level >= 1; --level) {
        const std::string name = "D" + std::to_string(level);
        below = json::array({topic(name.c_str(), std::move(below))});
    }
    return below;
}

void key(QLineEdit* editor, Qt::Key pressed) {
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, pressed);
    QApplication::processEvents();
}

// Backspace at the start of a sub-topic.
void outdent(MinutesMeeting& meeting, int who, std::vector<int> rows) {
    key(meeting.edit(who, std::move(rows), 0), Qt::Key_Backspace);
}

// The topic emptied, then Backspace: it goes alone, its sub-topics promoted.
void remove_alone(MinutesMeeting& meeting, int who, std::vector<int> rows) {
    QLineEdit* editor = meeting.edit(who, std::move(rows));
    ASSERT_TRUE(editor);
    editor->clear();
    key(editor, Qt::Key_Backspace);
}

void indent(MinutesMeeting& meeting, int who, std::vector<int> rows) {
    key(meeting.edit(who, std::move(rows)), Qt::Key_Tab);
}

// Return at the end of a topic, the new one named, and the empty one after it dropped again.
void add_after(MinutesMeeting& meeting, int who, std::vector<int> rows, const char* name) {
    key(meeting.edit(who, std::move(rows)), Qt::Key_Return);
    QTest::keyClicks(meeting.editor(who), name);
    key(meeting.editor(who), Qt::Key_Return);
    key(meeting.editor(who), Qt::Key_Escape);
}

// Return at the start of the second topic, Down to that topic, Tab: it goes into the new one.
void indent_into_new_topic(MinutesMeeting& meeting) {
    key(meeting.edit(kA, {1}, 0), Qt::Key_Return);
    key(meeting.editor(kA), Qt::Key_Down);
    key(meeting.editor(kA), Qt::Key_Tab);
}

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
    const json nested = minutes({topic("P", {topic("T1"), topic("T2"), topic("T3")}), topic("Q")});
    const struct {
        const char* name;
        json start;
        std::function<void(MinutesMeeting&)> edits;
        const char* server;
    } cases[] = {
        {"A deletes T1 by the menu while B indents T2 into it",
         minutes({topic("T0"), topic("T1"), topic("T2"), topic("T3")}),
         [](MinutesMeeting& meeting) {
             meeting.delete_by_menu(kA, {1});
             indent(meeting, kB, {2});
             meeting.serve(kA);
             meeting.serve(kB);
         },
         "T0,T2,T3"},
        {"A outdents T2 while B outdents T3", nested,
         [](MinutesMeeting& meeting) {
             outdent(meeting, kA, {0, 1});
             outdent(meeting, kB, {0, 2});
             meeting.serve(kA);
             meeting.serve(kB);
         },
         "P(T1),T3,T2,Q"},
        {"both add a topic after the last", flat,
         [](MinutesMeeting& meeting) {
             add_after(meeting, kA, {2}, "a");
             add_after(meeting, kB, {2}, "b");
             meeting.serve(kA);
             meeting.serve(kB);
         },
         "T1,T2,T3,b,a"},
        {"A deletes P with its sub-topics while B outdents T2", nested,
         [](MinutesMeeting& meeting) {
             meeting.delete_by_menu(kA, {0});
             outdent(meeting, kB, {0, 1});
             meeting.serve(kA);
             meeting.serve(kB);
         },
         "Q"},
        {"A deletes P with the sub-topics it shows; B's b, added meanwhile, stays", nested,
         [](MinutesMeeting& meeting) {
             add_after(meeting, kB, {0, 0}, "b");
             meeting.serve(kB);
             meeting.delete_by_menu(kA, {0});
             meeting.serve(kA);
         },
         "b,Q"},
        {"B's topic arrives while A's new one is open, unnamed", flat,
         [](MinutesMeeting& meeting) {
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
        {"the server refuses A's indent", flat,
         [](MinutesMeeting& meeting) {
             meeting.fail_next("moveSummary");
             indent(meeting, kA, {1});
         },
         "T1,T2,T3"},
        {"A drops that new topic with Escape; T2 takes its place", flat,
         [](MinutesMeeting& meeting) {
             indent_into_new_topic(meeting);
             key(meeting.edit(kA, {1}), Qt::Key_Escape);
         },
         "T1,T2,T3"},
    };
    for (const auto& c : cases) {
        MinutesMeeting meeting(2, c.start);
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
    const char* server;
    const char* shown;
};

// Two participants make the case's edits; `shown` reads what the case expects to be shown.
void run(const edits_case& c, const std::function<QString(const MinutesMeeting&)>& shown) {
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
    QLineEdit* editor = meeting.edit(who, std::move(rows));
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
             ASSERT_TRUE(meeting.serve_list(kA));
             ASSERT_TRUE(meeting.deliver_list(kA));
             EXPECT_EQ(meeting.outline(kA), "T1,Alpha,T3");
         },
         "T1,Alpha,T3", "Weekly"},
        {"A types over T2 while B's rename of it arrives", flat,
         [](MinutesMeeting& meeting) {
             QLineEdit* typing = type_over(meeting, kA, {1}, "Alpha");
             key(type_over(meeting, kB, {1}, "Beta"), Qt::Key_Return);
             key(meeting.editor(kB), Qt::Key_Escape);
             meeting.serve(kB);
             while (meeting.deliver(kA)) {
             }
             ASSERT_EQ(meeting.editor(kA), typing);
             EXPECT_EQ(typing->text(), "Alpha");
             key(typing, Qt::Key_Return);
             key(meeting.editor(kA), Qt::Key_Escape);
         },
         "T1,Alpha,T3", "Weekly"},
        {"A types a subject when a reload comes", flat,
         [](MinutesMeeting& meeting) {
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
             key(type_over(meeting, kB, {1}, "Beta"), Qt::Key_Return);
             key(meeting.editor(kB), Qt::Key_Escape);
             meeting.delete_by_menu(kA, {1});
             meeting.serve(kA);
             meeting.serve(kB);
             meeting.settle();
             const QLabel* told = meeting.of(kB).refused_note();
             EXPECT_TRUE(told->isVisible());
             EXPECT_EQ(told->text(), "主题“Beta”未能保存");
         },
         "T1,T3", "Weekly"},
    };
    for (const auto& c : cases)
        run(c, [](const MinutesMeeting& meeting) {
            return QString::fromStdString(meeting.server_minutes().value("name", ""));
        });
}

// The note A shows; empty: none.
QString note_of_a(const MinutesMeeting& meeting) {
    const QLabel* note = meeting.of(kA).refused_note();
    return note->isVisible() ? note->text() : QString();
}

// A's creation reaches the server and is refused three times, each time sent again.
void refuse_creation_thrice(MinutesMeeting& meeting) {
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
             for (int refusal = 0; refusal < 4; ++refusal) meeting.fail_next("createSummary");
             add_after(meeting, kA, {2}, "kid");
             meeting.settle();
             EXPECT_EQ(meeting.commands_served(), 4);
         },
         "T1,T2,T3", "主题“kid”未能保存"},
        {"the server refuses A's new topic for good while A's new name for it is on its way: "
         "one line, for the new name",
         flat,
         [](MinutesMeeting& meeting) {
             for (int refusal = 0; refusal < 4; ++refusal) meeting.fail_next("createSummary");
             add_after(meeting, kA, {2}, "kid");
             refuse_creation_thrice(meeting);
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
             ASSERT_TRUE(type_over(meeting, kA, {3}, "kid2"));
             ASSERT_TRUE(meeting.serve(kA));
             ASSERT_TRUE(meeting.deliver(kA));
         },
         "T1,T2,T3", "主题“kid”未能保存"},
        {"A's new topic and its rename are refused: the topic goes again as kid2", flat,
         [](MinutesMeeting& meeting) {
             meeting.fail_next("createSummary");
             add_after(meeting, kA, {2}, "kid");
             key(type_over(meeting, kA, {3}, "kid2"), Qt::Key_Return);
             key(meeting.editor(kA), Qt::Key_Escape);
         },
         "T1,T2,T3,kid2", ""},
        {"A deletes the topic it is typing Zed into", flat,
         [](MinutesMeeting& meeting) {
             ASSERT_TRUE(type_over(meeting, kA, {1}, "Zed"));
             meeting.delete_by_menu(kA, {1});
         },
         "T1,T3", ""},
        {"A indents T3 into its new topic P, whose creation is refused once", flat,
         [](MinutesMeeting& meeting) {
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
             EXPECT_EQ(meeting.outline(kA), "T1,T2,T3");
             meeting.restore_link(kA);
             key(type_over(meeting, kB, {1}, "Beta"), Qt::Key_Return);
             key(meeting.editor(kB), Qt::Key_Escape);
             meeting.settle();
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
             meeting.settle();
             meeting.restore_link(kA);
         },
         "One,T2,T3,b", ""},
        {"A's link drops before the answers to its new topic and rename come", flat,
         [](MinutesMeeting& meeting) {
             add_after(meeting, kA, {2}, "kid");
             key(type_over(meeting, kA, {0}, "One"), Qt::Key_Return);
             key(meeting.editor(kA), Qt::Key_Escape);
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
             meeting.delete_by_menu(kA, {0});
             meeting.restore_link(kA);
         },
         "P(C1(C2)),Q", "主题“P”未能删除"},
        {"A renames T1 and indents T3 while its link is down: the note lists both", flat,
         [](MinutesMeeting& meeting) {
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
        meeting.drop_link(kA);
        meeting.restore_link(kA);
    };
    // That list is made once the server has applied what came before, and arrives first.
    const auto list_for_a = [](MinutesMeeting& meeting) {
        ASSERT_TRUE(meeting.serve_list(kA));
        ASSERT_TRUE(meeting.deliver_list(kA));
    };
    // B drags T1 below T3 through its model: T1 adopts T2 and T3, and stays first under P.
    const auto drag_t1_below_t3 = [](MinutesMeeting& meeting) {
        auto* outline = meeting.of(kB).tree_model();
        const QModelIndex p = outline->index(0, 0);
        ASSERT_TRUE(outline->moveRow(p, 0, p, 2));
        meeting.serve(kB);
    };
    // A chain of two levels more than kept: D1 to D63, then D66 once D64 and D65 are removed.
    const std::vector<int> deepest(mardusk::velorin::model::treemodel::kMaxDepth, 0);
    std::string chain_after_removals;
    for (int level = 1; level <= 66; ++level)
        if (level < 64 || level > 65)
            chain_after_removals += (level > 1 ? "(D" : "D") + std::to_string(level);
    chain_after_removals += std::string(63, ')');
    const edits_case cases[] = {
        {"B's outdent reaches A after the list A asked for when its link came back", nested,
         [&](MinutesMeeting& meeting) {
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
             meeting.of(kA).load();
             ASSERT_TRUE(meeting.serve_list(kA));
             remove_alone(meeting, kB, deepest);
             meeting.serve(kB);
             // Its answer: only a list shows the topic that came up in its place.
             ASSERT_TRUE(meeting.deliver(kB));
             ASSERT_TRUE(meeting.serve_list(kB));
             ASSERT_TRUE(meeting.deliver_list(kB));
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
             add_after(meeting, kA, {0, 0}, "a");
             ASSERT_TRUE(meeting.deliver(kA));
             meeting.drop_link(kA);
             key(type_over(meeting, kA, {1}, "ab"), Qt::Key_Return);
             key(meeting.editor(kA), Qt::Key_Escape);
             meeting.restore_link(kA);
         },
         "Q,ab", ""},
    };
    for (const auto& c : cases) run(c, note_of_a);
}

// A seeded schedule of edits by three participants, the server's turns and the deliveries
// interleaved at random.
class minutes_schedule {
public:
    static constexpr int kParticipants = 3;
    static constexpr int kSteps = 300;

    // Below "Start", a chain of topics goes deeper than an outline keeps.
    static constexpr int kChain = 70;

    explicit minutes_schedule(unsigned seed)
        : m_random(seed),
          m_meeting(kParticipants,
                    minutes({topic("Plan", {topic("Goals"), topic("Risks")}), topic("Costs"),
                             topic("Dates", json::array({topic("Start", chain(kChain))}))})) {}

    // Empty when every outline ends as the server's; else where the first one differs.
    QString run() {
        m_meeting.settle();
        // A list of one written in braces is that one topic, not a list: no chain at all.
        if (m_meeting.left_out() == 0) return "the chain is not deeper than the levels kept";
        for (int step = 0; step < kSteps; ++step) {
            const int who = pick(kParticipants);
            const int what = pick(50);
            // The two roads of a participant move at their own pace.
            if (what < 18)
                edit(who);
            else if (what < 24)
                m_meeting.serve(who);
            else if (what < 27)
                m_meeting.serve_list(who);
            else if (what < 35)
                m_meeting.deliver(who);
            else if (what < 38)
                m_meeting.deliver_list(who);
            else if (what < 40)
                type_subject(who);
            else if (what < 43)
                move(who);
            else if (what < 44)
                m_meeting.fail_next(kCommands[pick(4)]);
            else if (what < 45)
                reopen(who);
            else if (what == 45 || m_down[who])
                drop_or_restore(who);
            if (!m_lost_typing.isEmpty()) return m_lost_typing;
        }
        for (int who = 0; who < kParticipants; ++who)
            if (m_down[who]) drop_or_restore(who);
        for (int who = 0; who < kParticipants; ++who) finish(who);
        m_meeting.settle();
        if (!m_lost_typing.isEmpty()) return m_lost_typing;
        // Lists the participants asked for themselves: neither the first of each, nor the
        // panel's, nor those that tell what was missed while the host link was down.
        const int reloads = m_meeting.lists_served() - kParticipants - m_reopened - m_drops;
        std::printf("minutes schedule: %d commands, %d reloads, server outline %s\n",
                    m_meeting.commands_served(), reloads,
                    m_meeting.server_outline().toUtf8().constData());
        s_commands += m_meeting.commands_served();
        s_reloads += reloads;
        s_refusals += m_meeting.refusals_undone();
        s_drops += m_drops;
        for (int who = 0; who < kParticipants; ++who) {
            s_told += m_meeting.told(who);
            s_must += m_meeting.refusals_to_tell(who).first;
            s_may += m_meeting.refusals_to_tell(who).second;
        }
        const QString lost = m_meeting.lost_text();
        if (!lost.isEmpty()) return "lost " + lost;
        for (int who = 0; who < kParticipants; ++who) {
            const QString difference = m_meeting.first_difference(who);
            if (!difference.isEmpty())
                return QString("participant %1 at %2 (it shows %3, the server %4)")
                    .arg(who)
                    .arg(difference, m_meeting.outline(who), m_meeting.server_outline());
            const int left_out = m_meeting.of(who).tree_model()->clipped_topics();
            if (left_out != m_meeting.left_out())
                return QString("participant %1 counts %2 topics left out, the server has %3")
                    .arg(who)
                    .arg(left_out)
                    .arg(m_meeting.left_out());
        }
        return {};
    }

private:
    static constexpr const char* kCommands[] = {"createSummary", "updateSummaryName",
                                                "deleteSummary", "moveSummary"};
    static constexpr const char* kWords[] = {"Plan",  "Goals", "Costs", "Risks",
                                             "Notes", "Tasks", "Ideas", "Dates"};

    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }

    // The host link drops: commands sent meanwhile never leave, notices are missed.
    void drop_or_restore(int who) {
        if (m_down[who]) {
            m_meeting.restore_link(who);
        } else {
            m_meeting.drop_link(who);
            ++m_drops;
        }
        m_down[who] = !m_down[who];
    }

    QAbstractItemModel& model(int who) { return *m_meeting.of(who).tree_model(); }
    // Every topic's path of rows, in the order the outline shows them.
    std::vector<std::vector<int>> paths(int who) {
        std::vector<std::vector<int>> all;
        std::vector<std::pair<QModelIndex, std::vector<int>>> left{{QModelIndex(), {}}};
        while (!left.empty()) {
            auto [parent, path] = left.back();
            left.pop_back();
            for (int row = model(who).rowCount(parent) - 1; row >= 0; --row) {
                std::vector<int> child = path;
                child.push_back(row);
                all.push_back(child);
                left.emplace_back(model(who).index(row, 0, parent), child);
            }
        }
        return all;
    }
    // Half the time a topic of the top three levels, else one anywhere: the deep chain holds
    // most topics.
    std::vector<int> any_topic(const std::vector<std::vector<int>>& all) {
        std::vector<std::vector<int>> shallow;
        std::copy_if(all.begin(), all.end(), std::back_inserter(shallow),
                     [](const auto& rows) { return rows.size() <= 3; });
        const auto& among = pick(2) == 0 && !shallow.empty() ? shallow : all;
        return among[static_cast<size_t>(pick(static_cast<int>(among.size())))];
    }
    std::vector<int> current_path(int who) {
        std::vector<int> rows;
        for (QModelIndex at = m_meeting.of(who).outline()->currentIndex(); at.isValid();
             at = at.parent())
            rows.insert(rows.begin(), at.row());
        return rows;
    }

    void edit(int who) {
        check_typing(who);
        edit_once(who);
        remember_typing(who);
    }

    // What the participant has typed and not confirmed, in its open editor and the subject.
    void remember_typing(int who) {
        QLineEdit* editor = m_meeting.editor(who);
        m_typing[who] = {editor, editor && editor->isModified() ? editor->text() : QString()};
        QLineEdit* subject = m_meeting.of(who).subject();
        m_subject_typing[who] = subject->isModified() ? subject->text() : QString();
    }
    // Nothing but the participant's own keys changes what it typed.
    void check_typing(int who) {
        const auto& [editor, text] = m_typing[who];
        if (editor && editor == m_meeting.editor(who) && !text.isNull() && editor->text() != text)
            m_lost_typing = QString("participant %1 typed \"%2\", its editor shows \"%3\"")
                                .arg(who)
                                .arg(text, editor->text());
        const QString shown = m_meeting.of(who).subject()->text();
        if (!m_subject_typing[who].isNull() && shown != m_subject_typing[who])
            m_lost_typing = QString("participant %1 typed the subject \"%2\", it shows \"%3\"")
                                .arg(who)
                                .arg(m_subject_typing[who], shown);
    }

    // A new subject typed, confirmed with Return now and then.
    void type_subject(int who) {
        check_typing(who);
        QLineEdit* subject = m_meeting.of(who).subject();
        subject->selectAll();
        QTest::keyClicks(subject, kWords[pick(8)]);
        if (pick(2) == 0) QTest::keyClick(subject, Qt::Key_Return);
        QApplication::processEvents();
        remember_typing(who);
    }

    void edit_once(int who) {
        QLineEdit* editor = m_meeting.editor(who);
        if (!editor) {
            const auto all = paths(who);
            if (all.empty())
                QTest::keyClick(m_meeting.of(who).subject(), Qt::Key_Down);
            else
                m_meeting.edit(who, any_topic(all));
            return;
        }
        const int length = editor->text().size();
        // A key with the cursor put somewhere first (-1: where it is).
        const struct {
            int cursor;
            Qt::Key key;
        } presses[] = {
            // Return in the middle of a name, or at its end
            {length > 1 ? 1 + pick(length - 1) : length, Qt::Key_Return},
            {0, Qt::Key_Return},
            {-1, Qt::Key_Tab},
            {0, Qt::Key_Backspace},
            {-1, Qt::Key_Escape},
            {length, Qt::Key_Delete},
            {-1, Qt::Key_Down},
            {-1, Qt::Key_Up},
        };
        const int choice = pick(12);
        if (choice < 8) {
            if (presses[choice].cursor >= 0) editor->setCursorPosition(presses[choice].cursor);
            QTest::keyClick(editor, presses[choice].key);
        } else if (choice == 8) {
            QTest::keyClicks(editor, kWords[pick(8)]);
        } else if (choice == 9) {  // a new name
            editor->selectAll();
            QTest::keyClicks(editor, kWords[pick(8)]);
            QTest::keyClick(editor, Qt::Key_Return);
        } else if (choice == 10) {
            m_meeting.delete_by_menu(who, current_path(who));
        } else {
            m_meeting.of(who).outline()->setCurrentIndex({});
        }
        QApplication::processEvents();
    }

    // The panel asks for the minutes again, as its reload button does; the list may overtake
    // commands and notices on the other road.
    void reopen(int who) {
        check_typing(who);
        m_meeting.of(who).load();
        ++m_reopened;
    }

    // A topic moved elsewhere through the model, as a drag would.
    void move(int who) {
        const auto all = paths(who);
        if (all.empty()) return;
        auto index_at = [&](const std::vector<int>& rows) {
            QModelIndex at;
            for (int row : rows) at = model(who).index(row, 0, at);
            return at;
        };
        const QModelIndex moved = index_at(any_topic(all));
        const int choice = pick(static_cast<int>(all.size()) + 1);
        const QModelIndex into = choice == static_cast<int>(all.size())
                                     ? QModelIndex()
                                     : index_at(all[static_cast<size_t>(choice)]);
        model(who).moveRow(moved.parent(), moved.row(), into, pick(model(who).rowCount(into) + 1));
        QApplication::processEvents();
    }

    // The participant stops editing: a name being typed is kept, a topic left unnamed goes.
    void finish(int who) {
        check_typing(who);
        m_typing[who] = {};
        QLineEdit* subject = m_meeting.of(who).subject();
        if (subject->isModified()) QTest::keyClick(subject, Qt::Key_Return);
        auto* tree = m_meeting.of(who).outline();
        for (int guard = 0; guard < 100; ++guard) {
            if (QLineEdit* editor = m_meeting.editor(who)) {
                if (editor->text().isEmpty())
                    QTest::keyClick(editor, Qt::Key_Escape);
                else
                    tree->setCurrentIndex({});
                QApplication::processEvents();
                continue;
            }
            const auto all = paths(who);
            const auto unnamed = std::find_if(all.begin(), all.end(), [&](const auto& rows) {
                QModelIndex at;
                for (int row : rows) at = model(who).index(row, 0, at);
                return at.data().toString().isEmpty();
            });
            if (unnamed == all.end()) return;
            m_meeting.edit(who, *unnamed);
        }
    }

    std::mt19937 m_random;
    MinutesMeeting m_meeting;
    std::pair<QPointer<QLineEdit>, QString> m_typing[kParticipants];
    QString m_subject_typing[kParticipants];
    QString m_lost_typing;
    int m_reopened = 0;
    bool m_down[kParticipants] = {};
    int m_drops = 0;

public:
    // Over the seeds run: the commands the server took, the lists asked for again, and the
    // refused edits undone without a list.
    static inline int s_commands = 0;
    static inline int s_reloads = 0;
    static inline int s_refusals = 0;
    static inline int s_drops = 0;
    // Notes shown for refused edits; edits that had to be told, and that might be.
    static inline int s_told = 0;
    static inline int s_must = 0;
    static inline int s_may = 0;
};

// The seeds in VELORIN_MINUTES_SEEDS ("7" or "1-200"), else 1 to 3.
std::pair<unsigned, unsigned> seeds() {
    const char* text = std::getenv("VELORIN_MINUTES_SEEDS");
    if (!text || !*text) return {1, 3};
    const std::string range(text);
    const auto dash = range.find('-');
    const unsigned first = static_cast<unsigned>(std::stoul(range.substr(0, dash)));
    return {first, dash == std::string::npos
                       ? first
                       : static_cast<unsigned>(std::stoul(range.substr(dash + 1)))};
}

// Schedules that once ended with an outline apart from the server's, or a refusal untold.
TEST(MinutesConvergence, SchedulesThatOnceEndedApartEndWithTheServersOutline) {
    const struct {
        unsigned seed;
        const char* went_wrong;
    } cases[] = {
        {1128, "a move applied with an extra adoption"},
        {1150, "topics that came back into the kept depth never shown"},
        {1265, "one refusal unreported"},
        {3615, "topics brought up by own removals sent again after a refusal never shown"},
        {3630, "an own move a list showed done applied again on the copy: topics in another order"},
        {3657,
         "an own move a list showed done applied again on the copy: a topic adopted its "
         "siblings twice"},
        {322307,
         "an own move a list showed done applied again on the copy: a topic under another "
         "parent"},
        {323096,
         "a topic whose creation was given up took the text typed in it to a creation of its "
         "own: one refusal told twice"},
        {323640, "a creation given up told, and the new name of its topic refused after it too"},
        {324464,
         "moves older than a list, heard after it, applied on the copy: the last of them, "
         "which the list shows, made the topic adopt its siblings again"},
        {484422,
         "a move older than a list, heard after it, applied again: the topic adopted its "
         "sibling once more"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(minutes_schedule(c.seed).run(), "") << c.seed << ": " << c.went_wrong;
}

TEST(MinutesConvergence, ThreeParticipantsEndWithTheServersOutlineForEverySeed) {
    const auto [first, last] = seeds();
    for (unsigned seed = first; seed <= last; ++seed) {
        const QString difference = minutes_schedule(seed).run();
        EXPECT_TRUE(difference.isEmpty())
            << "seed " << seed << " (again: VELORIN_MINUTES_SEEDS=" << seed
            << "): " << difference.toStdString();
    }
    std::printf(
        "minutes schedules %u-%u: %d commands, %d reloads, %d refusals undone, %d link drops, "
        "%d notes for %d edits that had to be told and %d that might\n",
        first, last, minutes_schedule::s_commands, minutes_schedule::s_reloads,
        minutes_schedule::s_refusals, minutes_schedule::s_drops, minutes_schedule::s_told,
        minutes_schedule::s_must, minutes_schedule::s_may);
    // Notices are applied by ids and refusals undone from the copy: a list is the exception.
    EXPECT_LE(minutes_schedule::s_reloads * 10, minutes_schedule::s_commands);
}

}  // namespace
