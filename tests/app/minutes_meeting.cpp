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

namespace VLTest {

using mardusk::velorin::service::meeting_minutes_service;
using mardusk::velorin::service::minutes_link;
using json = nlohmann::json;

namespace {

const char* const kMeetingNode = "N";

QJsonObject to_qt(const json& value) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(value.dump())).object();
}

QString difference(const QAbstractItemModel& model, const QModelIndex& parent, const json& node,
                   const QString& path) {
    const json& subs = node["subs"];
    const int rows = model.rowCount(parent);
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
        const QString below = difference(model, index, sub, at + "[" + name + "]");
        if (!below.isEmpty()) return below;
    }
    return {};
}

}  // namespace

struct MinutesMeeting::participant {
    std::deque<message> outbox;
    std::deque<message> inbox;
    std::function<void(QJsonObject)> receive;
    std::unique_ptr<view> shown;
    // Every change the model announces is checked against what it then holds.
    std::unique_ptr<QAbstractItemModelTester> tester;
};

namespace {

// One participant's road: its commands and list requests wait in its outbox for the server.
class meeting_road : public minutes_link {
public:
    using queue = std::function<void(json command, std::function<void(QJsonObject)> reply)>;
    meeting_road(QString session, queue send, std::function<void(QJsonObject)>& receive)
        : m_session(std::move(session)), m_send(std::move(send)), m_receive(receive) {}

    QString session_id() const override { return m_session; }
    QString node_id() const override { return kMeetingNode; }
    bool send_command(const QString& frame) override {
        m_send(json::parse(frame.toStdString())["data"], nullptr);
        return true;
    }
    void request_list(const QString&, reply done) override { m_send(nullptr, std::move(done)); }
    void listen(QObject* context, std::function<void(QJsonObject)> receive) override {
        QPointer<QObject> alive(context);
        m_receive = [alive, receive](const QJsonObject& notice) {
            if (alive) receive(notice);
        };
    }

private:
    QString m_session;
    queue m_send;
    std::function<void(QJsonObject)>& m_receive;
};

}  // namespace

MinutesMeeting::MinutesMeeting(int participants, const json& minutes)
    : m_book(std::make_unique<velorin_tools::minutes_book>()) {
    m_book->set(kMeetingNode, minutes);
    for (int i = 0; i < participants; ++i) {
        auto one = std::make_unique<participant>();
        participant* self = one.get();
        auto road = std::make_unique<meeting_road>(
            QString("S%1").arg(i),
            [self](json command, std::function<void(QJsonObject)> reply) {
                self->outbox.push_back({std::move(command), std::move(reply), {}});
            },
            self->receive);
        auto service = std::make_shared<meeting_minutes_service>(std::move(road));
        one->shown = std::make_unique<view>(service, nullptr);
        view* shown = one->shown.get();
        // As the panel does: a model that may have drifted asks for the list again.
        QObject::connect(shown, &view::data_staled, shown, [shown] { shown->load(); });
        // The participants share one display here: none takes the keyboard, so that the focus
        // of one never leaves another's editor. Keys go to the editors themselves.
        shown->setAttribute(Qt::WA_ShowWithoutActivating);
        shown->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
        shown->resize(mardusk::velorin::view::meeting_minutes_panel::kWidth, 400);
        shown->move(i * (mardusk::velorin::view::meeting_minutes_panel::kWidth + 10), 0);
        shown->show();
        shown->load();
        one->tester = std::make_unique<QAbstractItemModelTester>(
            shown->tree_model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        m_participants.push_back(std::move(one));
    }
}

MinutesMeeting::~MinutesMeeting() = default;

MinutesMeeting::view& MinutesMeeting::of(int participant) const {
    return *m_participants[static_cast<size_t>(participant)]->shown;
}

void MinutesMeeting::relay(int from, const json& notice) {
    const bool refused = notice.value("action", 0) % 2 == 0;
    for (int i = 0; i < size(); ++i)
        if (i != from || refused)
            m_participants[static_cast<size_t>(i)]->inbox.push_back({nullptr, {}, to_qt(notice)});
}

bool MinutesMeeting::serve(int from) {
    auto& outbox = m_participants[static_cast<size_t>(from)]->outbox;
    if (outbox.empty()) return false;
    message next = std::move(outbox.front());
    outbox.pop_front();
    auto& inbox = m_participants[static_cast<size_t>(from)]->inbox;
    if (next.command.is_null()) {
        ++m_lists;
        json reply{{"state", true}, {"result", m_book->list(kMeetingNode)}};
        inbox.push_back({nullptr, std::move(next.reply), to_qt(reply)});
        return true;
    }
    ++m_commands;
    const json notice = m_book->apply(next.command);
    if (!notice.is_null()) relay(from, notice);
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
    one.inbox.pop_front();
    if (next.reply)
        next.reply(next.body);
    else if (one.receive)
        one.receive(next.body);
    return true;
}

void MinutesMeeting::deliver_burst(int to) {
    while (hand_over(to)) {
    }
    QApplication::processEvents();
    QApplication::processEvents();
}

void MinutesMeeting::hear(int participant, const QJsonObject& notice) {
    m_participants[static_cast<size_t>(participant)]->inbox.push_back({nullptr, {}, notice});
}

bool MinutesMeeting::idle() const {
    for (const auto& one : m_participants)
        if (!one->outbox.empty() || !one->inbox.empty()) return false;
    return true;
}

void MinutesMeeting::settle() {
    while (!idle())
        for (int i = 0; i < size(); ++i) {
            while (serve(i)) {
            }
            while (deliver(i)) {
            }
        }
}

void MinutesMeeting::fail_next(const std::string& command) {
    m_book->fail_next(command);
}

json MinutesMeeting::server_minutes() const {
    return m_book->list(kMeetingNode);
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

QLineEdit* MinutesMeeting::editor(int participant) const {
    auto* tree = of(participant).outline();
    return qobject_cast<QLineEdit*>(tree->indexWidget(tree->currentIndex()));
}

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

void MinutesMeeting::delete_by_menu(int participant, std::vector<int> rows) {
    auto* tree = of(participant).outline();
    QModelIndex index;
    for (int row : rows) index = tree->model()->index(row, 0, index);
    // What the menu's action does; a popup would take the pointer and the keyboard from the
    // other participants' windows in this one display.
    tree->remove_topic(index);
    QApplication::processEvents();
}

}  // namespace VLTest
