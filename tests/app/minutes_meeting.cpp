/*
 * Plays a meeting of several participants over one minutes tree, each with its own service, view
 * and queues, around a minutes_book that acts as the server. A command goes from a view through
 * its meeting_road into an outbox, serve applies it to the book and relays the notice to the
 * inboxes, and deliver hands it to the participant's model; list requests take a parallel pair of
 * queues. Nothing moves between queues until a step is called, so a test picks the interleaving,
 * or lets settle run everything out. The commands the book answers are logged in m_served, and
 * lost_text and refusals_to_tell judge the outcome from that log.
 */
#include "app/minutes_meeting.h"

#include "app/minutes_fixture.h"

#include "minutes_book.h"
#include "model/treemodel.h"
#include "service/meeting_minutes_service.h"
#include "service/minutes_link.h"
#include "view/meeting_minutes_panel.h"
#include "view/meeting_minutes_treeview.h"
#include "view/meeting_minutes_view.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace VLTest {

using mardusk::velorin::service::meeting_minutes_service;
using mardusk::velorin::service::minutes_link;
using json = nlohmann::json;

namespace {

const char* const kMeetingNode = "N";

// Converts by way of JSON text. Anything other than an object, such as an array or null, comes out
// as an empty QJsonObject.
QJsonObject to_qt(const json& value) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(value.dump())).object();
}

// Down to the deepest level an outline keeps.
QString difference(const QAbstractItemModel& model, const QModelIndex& parent, const json& node,
                   const QString& path, int level = 0) {
    // The root is level 0, so topics at levels 1 to kMaxDepth are compared and deeper ones are
    // passed over; left_out counts those with the same limit.
    if (level == mardusk::velorin::model::treemodel::kMaxDepth) return {};
    const json& subs = node["subs"];
    const int rows = model.rowCount(parent);
    // Runs to the longer of the two lists, so that both a missing row and a surplus one are found.
    // With one row shown and two on the server, row 1 is reported as "/1: missing".
    for (int row = 0; row < std::max<int>(rows, static_cast<int>(subs.size())); ++row) {
        const QString at = QString("%1/%2").arg(path).arg(row);
        if (row >= rows)
            return at + ": missing, the server has \"" +
                   QString::fromStdString(subs[static_cast<size_t>(row)].value("name", "")) + "\"";
        const QModelIndex index = model.index(row, 0, parent);
        const QString shown = index.data().toString();
        if (row >= static_cast<int>(subs.size()))
            return at + ": \"" + shown + "\", the server has no topic there";
        const json& sub = subs[static_cast<size_t>(row)];
        const QString name = QString::fromStdString(sub.value("name", ""));
        if (shown != name) return at + ": \"" + shown + "\", the server has \"" + name + "\"";
        // Depth first, so the first difference in reading order wins. Below a matching first topic
        // A the path becomes "/0[A]", and its second child is reported at "/0[A]/1".
        const QString below = difference(model, index, sub, at + "[" + name + "]", level + 1);
        if (!below.isEmpty()) return below;
    }
    return {};
}

}  // namespace

// Kept on the heap behind a unique_ptr, because the road and the send callback hold references and
// pointers into it that must survive the growth of m_participants.
struct MinutesMeeting::participant {
    // Commands and notices: the host link.
    std::deque<MinutesMeeting::message> outbox;
    std::deque<MinutesMeeting::message> inbox;
    // List requests and replies: REST.
    std::deque<MinutesMeeting::message> list_outbox;
    std::deque<MinutesMeeting::message> list_inbox;
    // Both callbacks are filled in by the road's listen and on_restored, and are empty until then.
    std::function<void(QJsonObject)> receive;
    std::function<void()> restored;
    // While set, sending fails and relayed notices pass this participant by; the list queues are
    // not affected.
    bool down = false;
    // Declared after the queues and callbacks that its road refers to, and before the tester that
    // watches its model: members are destroyed in reverse, so the tester goes first and the queues
    // last.
    std::unique_ptr<view> shown;
    // Every change the model announces is checked against what it then holds.
    std::unique_ptr<QAbstractItemModelTester> tester;
    // Refused edits it was told of.
    int told = 0;
};

namespace {

// One participant's roads: its commands go to `send`, which keeps them for the server or drops
// them, and its list requests wait in its outbox.
class meeting_road : public minutes_link {
public:
    meeting_road(QString session, std::function<bool(json)> send,
                 std::deque<MinutesMeeting::message>& lists,
                 std::function<void(QJsonObject)>& receive, std::function<void()>& restored)
        : m_session(std::move(session)),
          m_send(std::move(send)),
          m_lists(lists),
          m_receive(receive),
          m_restored(restored) {}

    QString session_id() const override { return m_session; }
    QString node_id() const override { return kMeetingNode; }
    bool send_command(const QString& frame) override {
        // Only the "data" part of the frame is the command that the book and taken() understand.
        return m_send(json::parse(frame.toStdString())["data"]);
    }
    void request_list(const QString&, reply done) override {
        // The node argument is ignored, since serve_list answers with the one meeting node's list.
        m_lists.push_back({nullptr, std::move(done), {}});
    }
    void listen(QObject* context, std::function<void(QJsonObject)> receive) override {
        // The road can be asked to pass on a notice after the listener is gone; the QPointer then
        // turns the call into nothing. A later listen replaces the earlier callback.
        QPointer<QObject> alive(context);
        m_receive = [alive, receive](const QJsonObject& notice) {
            if (alive) receive(notice);
        };
    }
    void on_restored(QObject* context, std::function<void()> restored) override {
        QPointer<QObject> alive(context);
        m_restored = [alive, restored] {
            if (alive) restored();
        };
    }

private:
    QString m_session;
    std::function<bool(json)> m_send;
    std::deque<MinutesMeeting::message>& m_lists;
    std::function<void(QJsonObject)>& m_receive;
    std::function<void()>& m_restored;
};

}  // namespace

MinutesMeeting::MinutesMeeting(int participants, const json& minutes)
    : m_book(std::make_unique<velorin_tools::minutes_book>()) {
    m_book->set(kMeetingNode, minutes);
    for (int i = 0; i < participants; ++i) {
        auto one = std::make_unique<participant>();
        participant* self = one.get();
        // Stands for the host link's sending side: true means the command was queued, not that the
        // server accepted it.
        auto send = [this, self, i](json command) {
            if (self->down) {
                // Logged although the book never sees it: its applied flag is not raised, so
                // refusals_to_tell treats it like an edit the server refused.
                m_served.push_back(taken(i, command));
                m_served.back().unsent = true;
                return false;
            }
            self->outbox.push_back({std::move(command), nullptr, {}});
            return true;
        };
        auto road = std::make_unique<meeting_road>(QString("S%1").arg(i), send, self->list_outbox,
                                                   self->receive, self->restored);
        auto service = std::make_shared<meeting_minutes_service>(std::move(road));
        one->shown = std::make_unique<view>(service, nullptr);
        view* shown = one->shown.get();
        // The participants share one display here: none takes the keyboard, so that the focus
        // of one never leaves another's editor. Keys go to the editors themselves.
        shown->setAttribute(Qt::WA_ShowWithoutActivating);
        shown->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
        shown->resize(mardusk::velorin::view::meeting_minutes_panel::kWidth, 400);
        // Side by side with a gap of 10 pixels, so that no window covers another: participant 1
        // starts at kWidth + 10.
        shown->move(i * (mardusk::velorin::view::meeting_minutes_panel::kWidth + 10), 0);
        shown->show();
        shown->load();
        // Fatal mode aborts the test run at the first inconsistent signal of the model, rather
        // than letting a later comparison fail.
        one->tester = std::make_unique<QAbstractItemModelTester>(
            shown->tree_model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        QObject::connect(shown->tree_model(), &mardusk::velorin::model::treemodel::edit_refused,
                         [self] { ++self->told; });
        m_participants.push_back(std::move(one));
    }
}

// Defined here because destroying the participants needs their complete type.
MinutesMeeting::~MinutesMeeting() = default;

// The index is not checked; it must be below the number of participants.
MinutesMeeting::view& MinutesMeeting::of(int participant) const {
    return *m_participants[static_cast<size_t>(participant)]->shown;
}

void MinutesMeeting::relay(int from, const json& notice) {
    // The notice answers the newest log entry, so serve has to append to m_served before it calls
    // this.
    const int answers = static_cast<int>(m_served.size()) - 1;
    for (int to = 0; to < size(); ++to) {
        participant& one = *m_participants[static_cast<size_t>(to)];
        // The sender gets the notice too, and only its copy carries the log index. That lets
        // drop_link tell a lost answer from a lost notice about someone else's edit.
        if (!one.down)
            one.inbox.push_back({nullptr, {}, to_qt(notice), to == from ? answers : -1});
        else if (to == from)
            m_served[static_cast<size_t>(answers)].answered = false;
    }
}

// Reads a command into a log entry. The second parameter is an object for a creation or a move and
// a plain id otherwise; a rename has its new text third. So an updateSummaryName with "id-A"
// second and "B" third is logged with id "id-A" and name "B".
MinutesMeeting::served MinutesMeeting::taken(int from, const json& command) {
    const std::string what = command.value("command", "");
    const json params = command.value("params", json::array());
    const json object = params.size() > 1 ? params[1] : json();
    served one{from, what, "", "", false, false};
    if (what == "createSummary" || what == "moveSummary")
        one.id = object.is_object() ? object.value("nodeId", "") : "";
    else if (object.is_string())
        one.id = object.get<std::string>();
    if (what == "createSummary" && object.is_object()) {
        one.name = object.value("name", "");
        // A creation without a parent is that of the minutes root, which undone() treats
        // differently from a topic's.
        one.minutes = object.value("parentNodeId", "").empty();
    }
    if (what == "updateSummaryName" && params.size() > 2 && params[2].is_string())
        one.name = params[2];
    return one;
}

void MinutesMeeting::drop_link(int who) {
    participant& one = *m_participants[static_cast<size_t>(who)];
    // Set before the remaining commands are served, so that relay marks their answers as lost
    // instead of queueing them here. The other participants still receive those notices.
    one.down = true;
    // What it sent went out before the drop.
    while (serve(who)) {
    }
    for (const message& lost : one.inbox)
        if (lost.answers >= 0) m_served[static_cast<size_t>(lost.answers)].answered = false;
    one.inbox.clear();
}

void MinutesMeeting::restore_link(int who) {
    participant& one = *m_participants[static_cast<size_t>(who)];
    // Cleared before the callback, so that whatever it sends again is queued and not refused.
    one.down = false;
    if (one.restored) one.restored();
    QApplication::processEvents();
}

bool MinutesMeeting::serve(int from) {
    auto& outbox = m_participants[static_cast<size_t>(from)]->outbox;
    if (outbox.empty()) return false;
    const json command = std::move(outbox.front().command);
    outbox.pop_front();
    ++m_commands;
    const json notice = m_book->apply(command);
    // Without a notice there is nothing to log or relay, but a command was consumed, so the
    // caller's loop goes on.
    if (notice.is_null()) return true;
    m_served.push_back(taken(from, command));
    // An odd action means applied and an even one refused: 1 gives true, 2 gives false, and a
    // missing action counts as 0, so refused.
    m_served.back().applied = notice.value("action", 0) % 2 == 1;
    relay(from, notice);
    return true;
}

bool MinutesMeeting::serve_list(int from) {
    participant& one = *m_participants[static_cast<size_t>(from)];
    if (one.list_outbox.empty()) return false;
    message next = std::move(one.list_outbox.front());
    one.list_outbox.pop_front();
    ++m_lists;
    // The list is a snapshot taken now, not at delivery. Notices handed over in between can make
    // it older than what the participant already shows, which is a race a test can stage.
    json reply{{"state", true}, {"result", m_book->list(kMeetingNode)}};
    one.list_inbox.push_back({nullptr, std::move(next.reply), to_qt(reply)});
    return true;
}

bool MinutesMeeting::deliver_list(int to) {
    if (!hand_over_list(to)) return false;
    QApplication::processEvents();
    QApplication::processEvents();
    return true;
}

// Runs the reply without turning the event loop, so a test can put something else in before the
// model reacts.
bool MinutesMeeting::hand_over_list(int to) {
    participant& one = *m_participants[static_cast<size_t>(to)];
    if (one.list_inbox.empty()) return false;
    message next = std::move(one.list_inbox.front());
    one.list_inbox.pop_front();
    next.reply(next.body);
    return true;
}

bool MinutesMeeting::deliver(int to) {
    if (!hand_over(to)) return false;
    // The model takes notices from the event loop.
    QApplication::processEvents();
    QApplication::processEvents();
    return true;
}

bool MinutesMeeting::hand_over(int to) {
    participant& one = *m_participants[static_cast<size_t>(to)];
    if (one.inbox.empty()) return false;
    message next = std::move(one.inbox.front());
    // Off the queue before the callback runs, so that whatever the callback sets off finds the
    // inbox already moved on.
    one.inbox.pop_front();
    if (one.receive) one.receive(next.body);
    return true;
}

// Hands over the whole inbox before the event loop turns, so the model meets all the notices
// together; repeated deliver calls would let it settle after each one.
void MinutesMeeting::deliver_burst(int to) {
    while (hand_over(to)) {
    }
    QApplication::processEvents();
    QApplication::processEvents();
}

// Queues a notice of the test's own making behind those already waiting. It bypasses the book and
// the log, so the server's minutes do not change.
void MinutesMeeting::hear(int participant, const QJsonObject& notice) {
    m_participants[static_cast<size_t>(participant)]->inbox.push_back({nullptr, {}, notice});
}

bool MinutesMeeting::idle() const {
    for (const auto& one : m_participants)
        if (!one->outbox.empty() || !one->inbox.empty() || !one->list_outbox.empty() ||
            !one->list_inbox.empty())
            return false;
    return true;
}

void MinutesMeeting::settle() {
    // Delivering can make a participant send again, so rounds repeat until all four queues of
    // everyone are empty. It returns only if the participants stop answering each other.
    while (!idle())
        for (int i = 0; i < size(); ++i) {
            // A list request is served only once the participant's outbox is empty, so the list
            // already includes its own commands; likewise, notices are delivered ahead of list
            // replies.
            while (serve(i) || serve_list(i)) {
            }
            while (deliver(i) || deliver_list(i)) {
            }
        }
}

void MinutesMeeting::fail_next(const std::string& command) {
    m_book->fail_next(command);
}

json MinutesMeeting::server_minutes() const {
    return m_book->list(kMeetingNode);
}

// True for a refused edit that is taken back at once. A refused topic creation is not, since it
// may be sent again; a refused creation of the minutes root is.
bool MinutesMeeting::undone(const served& one) {
    return !one.applied && (one.command != "createSummary" || one.minutes);
}

// Looks for a later command by the same participant about the same id. Moves are skipped because
// they neither repeat a creation nor carry a text.
bool MinutesMeeting::followed(size_t at) const {
    const served& one = m_served[at];
    return std::any_of(
        m_served.begin() + static_cast<long>(at) + 1, m_served.end(), [&](const served& next) {
            return next.from == one.from && next.id == one.id && next.command != "moveSummary";
        });
}

int MinutesMeeting::refusals_undone() const {
    return static_cast<int>(std::count_if(m_served.begin(), m_served.end(), undone));
}

int MinutesMeeting::told(int participant) const {
    return m_participants[static_cast<size_t>(participant)]->told;
}

// Gives the number of notes the participant has to get and how many more it may get. Three refused
// creations of one named topic, with nothing after them, give must 1: the first two are followed
// by another try and only the last is final. A refused removal adds 1 directly.
std::pair<int, int> MinutesMeeting::refusals_to_tell(int who) const {
    // A refused edit is undone and its participant told; a topic's creation is sent again a
    // few times first, and is told only when it is not sent again. A refused new name is not
    // told while a later command of its participant about that topic may still carry the text.
    int must = 0;
    int may = 0;
    for (size_t at = 0; at < m_served.size(); ++at) {
        const served& one = m_served[at];
        if (one.from != who || one.applied) continue;
        // A creation sent again once an earlier one was applied, its answer lost with the link:
        // the topic is on the server, and the scripted refusal took nothing typed.
        const bool created = std::any_of(
            m_served.begin(), m_served.begin() + static_cast<long>(at), [&](const served& before) {
                // Anyone's applied creation of the same id counts, as long as it comes earlier in
                // the log.
                return before.command == "createSummary" && before.id == one.id && before.applied;
            });
        // A topic never named that the server refused for good goes without a note.
        if (!one.answered || (one.command == "createSummary" && (one.name.empty() || created)))
            ++may;
        // A creation refused is sent again until it gives up, or goes with its topic's removal;
        // a move of its topic sent meanwhile is neither.
        else if (!undone(one))
            must += !followed(at);
        else if (one.command == "updateSummaryName" && followed(at))
            ++may;
        else
            ++must;
    }
    return {must, may};
}

QString MinutesMeeting::lost_text() const {
    const json minutes = server_minutes();
    std::map<std::string, std::string> names;
    // Walks the tree with a stack of pointers into the local copy, which therefore has to live as
    // long as the walk. The root is entered too, so its name is checked like a topic's.
    std::vector<const json*> left{&minutes};
    while (!left.empty()) {
        const json& at = *left.back();
        left.pop_back();
        names[at.value("nodeId", "")] = at.value("name", "");
        for (const json& sub : at["subs"]) left.push_back(&sub);
    }
    // Per participant and topic, the last text it sent; it stands unless a later edit by
    // anyone replaced it or removed its topic, or the server refused it (told below). A text
    // that comes after its topic's removal must be refused.
    for (size_t last = 0; last < m_served.size(); ++last) {
        const served& sent = m_served[last];
        const bool removed = std::any_of(m_served.begin() + static_cast<long>(last) + 1,
                                         m_served.end(), [&](const served& next) {
                                             return next.command == "deleteSummary" &&
                                                    next.applied && next.id == sent.id;
                                         });
        // Removals and moves have no name and drop out here, as do refused texts, which the count
        // of notes below covers.
        if (sent.name.empty() || removed || !sent.applied) continue;
        bool replaced = false;
        for (size_t later = last + 1; later < m_served.size() && !replaced; ++later) {
            const served& next = m_served[later];
            // If participant 0 names a topic "X" and participant 1 then names it "Y", both
            // applied, "X" is skipped as replaced and "Y" must be what the server holds.
            replaced = next.id == sent.id && next.applied && !next.name.empty();
        }
        if (replaced) continue;
        const auto found = names.find(sent.id);
        if (found == names.end() || found->second != sent.name)
            return QString("participant %1's \"%2\" (%3); the server has %4")
                .arg(sent.from)
                .arg(QString::fromStdString(sent.name), QString::fromStdString(sent.id),
                     found == names.end() ? QString("no such topic")
                                          : "\"" + QString::fromStdString(found->second) + "\"");
    }
    for (int who = 0; who < size(); ++who) {
        const auto [must, may] = refusals_to_tell(who);
        const int told = m_participants[static_cast<size_t>(who)]->told;
        // With must 1 and may 2, being told one to three times passes, while 0 or 4 is reported.
        if (told < must || told > must + may)
            return QString(
                       "participant %1 was told of %2 refused edits, the server refused %3 "
                       "that had to be told and %4 that might")
                .arg(who)
                .arg(told)
                .arg(must)
                .arg(may);
    }
    return {};
}

QString MinutesMeeting::server_outline() const {
    return outline_of(server_minutes());
}

QString MinutesMeeting::outline(int participant) const {
    return outline_of(*of(participant).tree_model());
}

QString MinutesMeeting::first_difference(int participant) const {
    return difference(*of(participant).tree_model(), {}, server_minutes(), "");
}

// Counts each server topic below the deepest level an outline keeps, its descendants included.
// These are what first_difference does not look at, so a test can tell a full match from a cut
// one.
int MinutesMeeting::left_out() const {
    const json minutes = server_minutes();
    int count = 0;
    std::vector<std::pair<const json*, int>> left{{&minutes, 0}};
    while (!left.empty()) {
        const auto [at, level] = left.back();
        left.pop_back();
        count += level > mardusk::velorin::model::treemodel::kMaxDepth;
        for (const json& sub : (*at)["subs"]) left.emplace_back(&sub, level + 1);
    }
    return count;
}

QLineEdit* MinutesMeeting::editor(int participant) const {
    auto* tree = of(participant).outline();
    // Null when the current row has no editor open, or when its widget is not a QLineEdit.
    return qobject_cast<QLineEdit*>(tree->indexWidget(tree->currentIndex()));
}

// Rows lead from the top level down: {0, 2} is the third child of the first topic. An empty path
// gives null, and a negative cursor puts the caret at the end of the text.
QLineEdit* MinutesMeeting::edit(int participant, std::vector<int> rows, int cursor) {
    auto* tree = of(participant).outline();
    QModelIndex index;
    for (int row : rows) index = tree->model()->index(row, 0, index);
    if (!index.isValid()) return nullptr;
    tree->select_and_edit(index);
    QLineEdit* line = editor(participant);
    if (line) line->setCursorPosition(cursor < 0 ? line->text().size() : cursor);
    return line;
}

// Takes the same kind of path as edit; an empty one removes nothing.
void MinutesMeeting::delete_by_menu(int participant, std::vector<int> rows) {
    auto* tree = of(participant).outline();
    QModelIndex index;
    for (int row : rows) index = tree->model()->index(row, 0, index);
    // What the menu's action does; a popup would take the pointer and the keyboard from the
    // other participants' windows in this one display.
    if (index.isValid()) tree->remove_row(index.row(), index.parent());
    QApplication::processEvents();
}

namespace minutes_json {

json minutes(json topics) {
    return {{"nodeId", "r"}, {"name", "Weekly"}, {"subs", std::move(topics)}};
}

// The id is derived from the name, so names must be unique within one tree: two topics called "A"
// would both be "id-A".
json topic(const char* name, json subs) {
    return {{"nodeId", std::string("id-") + name}, {"name", name}, {"subs", std::move(subs)}};
}

json chain(int levels) {
    json below = json::array();
    // Built from the deepest level upwards, each step wrapping the previous array: chain(3) gives
    // D1 holding D2 holding D3, and chain(0) an empty array.
    for (int level = levels; level >= 1; --level) {
        const std::string name = "D" + std::to_string(level);
        below = json::array({topic(name.c_str(), std::move(below))});
    }
    return below;
}

}  // namespace minutes_json

}  // namespace VLTest
