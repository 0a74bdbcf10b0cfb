// Three participants edit the minutes on a seeded schedule, the server's turns, the deliveries
// and the host links' drops interleaved at random: once every message has arrived, every outline
// is the server's.
#include "app/minutes_meeting.h"

#include "model/treemodel.h"
#include "view/meeting_minutes_treeview.h"
#include "view/meeting_minutes_view.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

using VLTest::MinutesMeeting;
using json = nlohmann::json;
using namespace VLTest::minutes_json;

namespace {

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
        {3,
         "a creation given up left its note to a new name for its topic whose answer the link "
         "lost: never told"},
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
        {4517889,
         "a creation judged by a list asked for before the link last came back, made before the "
         "creation reached the server: sent again, it was answered done with a name the server "
         "never took"},
        {14639040, "own removals after a repeated creation never applied again on a list"},
        {29978161,
         "a creation whose answer was lost, its topic since removed by the user, sent again "
         "and given up: a refusal told that never was"},
        {881089843,
         "a new topic outdented before its creation left adopted known siblings the server "
         "never moved"},
        {1130158930,
         "a list read before the answer to an own creation lacked the topic, another having "
         "removed it: shown as new for good, the removal heard later passed it over"},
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
