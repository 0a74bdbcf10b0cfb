// Minutes notices from the host link and list replies from the meeting server into the minutes
// tree model, through the minutes service, without a network. An input is lines of JSON: a line
// with "state" answers the list request (one is made when none waits), any other is a notice.
// The model's notifications are checked against what it then holds; a notice that makes the
// model ask for the list gets it from the next list line, as the minutes view would.
#include "model/treemodel.h"
#include "service/meeting_minutes_service.h"
#include "service/minutes_link.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace {

using mardusk::velorin::model::treemodel;
using mardusk::velorin::service::meeting_minutes_service;
using mardusk::velorin::service::minutes_link;

// The participant's road: notices come from the input, list requests wait for its answers.
class fuzz_road : public minutes_link {
public:
    explicit fuzz_road(std::deque<reply>& requests) : m_requests(requests) {}

    QString session_id() const override { return "S"; }
    QString node_id() const override { return "N"; }
    bool send_command(const QString&) override { return true; }
    void request_list(const QString&, reply done) override {
        m_requests.push_back(std::move(done));
    }
    void listen(QObject*, std::function<void(QJsonObject)> receive) override {
        m_receive = std::move(receive);
    }
    void notice(const QJsonObject& msg) const {
        if (m_receive) m_receive(msg);
    }

private:
    std::deque<reply>& m_requests;
    std::function<void(QJsonObject)> m_receive;
};

// Qt's reader refuses texts nested deeper than this.
constexpr int kMaxNesting = 1024;

// The value Qt's reader makes of a text: the host link and the REST base hand such values over.
// Texts are read with another reader, since Qt 5.15's leaks on some malformed ones; false for a
// text nested deeper than Qt reads.
bool to_qt(const nlohmann::json& value, QJsonValue& into, int depth = 0) {
    if (depth > kMaxNesting) return false;
    if (value.is_object()) {
        QJsonObject object;
        for (const auto& [key, member] : value.items()) {
            QJsonValue converted;
            if (!to_qt(member, converted, depth + 1)) return false;
            object.insert(QString::fromStdString(key), converted);
        }
        into = object;
    } else if (value.is_array()) {
        QJsonArray array;
        for (const auto& member : value) {
            QJsonValue converted;
            if (!to_qt(member, converted, depth + 1)) return false;
            array.append(converted);
        }
        into = array;
    } else if (value.is_string()) {
        into = QString::fromStdString(value.get<std::string>());
    } else if (value.is_boolean()) {
        into = value.get<bool>();
    } else if (value.is_number()) {
        into = value.get<double>();
    } else {
        into = QJsonValue();
    }
    return true;
}

QCoreApplication* start_qt() {
    // The service's log goes to a folder of its own.
    static QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    static int argc = 1;
    static char name[] = "minutes_notice_fuzzer";
    static char* argv[] = {name, nullptr};
    return new QCoreApplication(argc, argv);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QCoreApplication* const app = start_qt();
    (void)app;
    std::deque<minutes_link::reply> requests;
    auto owned = std::make_unique<fuzz_road>(requests);
    const fuzz_road* road = owned.get();
    auto service = std::make_shared<meeting_minutes_service>(std::move(owned));
    treemodel model(service, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QObject::connect(service.get(), &meeting_minutes_service::minutes_list_retrieved, &model,
                     [&model](const QJsonObject& root) { model.load(root); });

    const QList<QByteArray> lines =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size))
            .split('\n');
    for (const QByteArray& line : lines) {
        QJsonValue read;
        const auto text = nlohmann::json::parse(line.begin(), line.end(), nullptr, false);
        if (text.is_discarded() || !to_qt(text, read)) continue;
        const QJsonObject message = read.toObject();
        if (message.contains("state")) {
            if (requests.empty()) service->get_list_by_node();
            const auto answer = std::move(requests.front());
            requests.pop_front();
            answer(message);
        } else {
            road->notice(message);
        }
        // The model takes notices from the event loop.
        QCoreApplication::processEvents();
    }
    // No topic is kept deeper than the model keeps them, whatever the input.
    std::vector<std::pair<QModelIndex, int>> left{{QModelIndex(), 0}};
    while (!left.empty()) {
        const auto [parent, depth] = left.back();
        left.pop_back();
        if (depth > treemodel::kMaxDepth) std::abort();
        for (int row = 0; row < model.rowCount(parent); ++row)
            left.emplace_back(model.index(row, 0, parent), depth + 1);
    }
    return 0;
}
