#include "app/board_fixture.h"

#include "service/mediaboardsvc.h"
#include "widget/native_layer.h"
#include "widget/rootwidget.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <memory>
#include <optional>

namespace VLTest {

using mardusk::velorin::service::mediaboardsvc;
using mardusk::velorin::widget::native_layer;
using mardusk::velorin::widget::rootwidget;

std::vector<ReceivedRequest> requests_to(const QString& path) {
    std::vector<ReceivedRequest> found;
    for (const std::string& raw : AppWorld::get().stand_in().requests()) {
        const QString text = QString::fromStdString(raw);
        const QString line = text.section("\r\n", 0, 0);
        const QString target = line.section(' ', 1, 1).section('?', 0, 0);
        if (target != path) continue;
        const int headEnd = text.indexOf("\r\n\r\n");
        found.push_back({line, text.left(headEnd), text.mid(headEnd + 4)});
    }
    return found;
}

void BoardTest::SetUp() {
    AppTest::SetUp();
    AppWorld::get().stand_in().command({{"cmd", "clear"}});
    // The boards' chat room is the same in every test: each starts with no history.
    AppWorld::get().stand_in().command({{"cmd", "forgetChats"}});
    ASSERT_EQ(mediaboardsvc::instance()->login("u1", "S"), 0);
}

void BoardTest::TearDown() {
    auto* board = mediaboardsvc::instance();
    board->close();
    // A join still under way would leave its topic, or deliver its result, in the next test.
    board->wait_for_entries();
    board->logout();
    StandIn& standIn = AppWorld::get().stand_in();
    EXPECT_TRUE(wait_until([&] {
        return standIn.command({{"cmd", "peers"}})["sessions"].empty();
    })) << log_text().right(8000).toStdString();
    standIn.command({{"cmd", "clear"}});
    AppTest::TearDown();
}

QJsonObject BoardTest::board_params() {
    return {
        {"topicId", "T"},
        {"roomId", 12},
        {"subject", "S"},
        {"userList", QJsonArray{QJsonObject{{"accountId", "u1"}}}},
        {"meetingInfo", QJsonObject{{"onPermission", 1},
                                    {"openTime", 1700000000000.0},
                                    {"node", QJsonObject{{"nodeId", "N"}, {"name", "n"}}},
                                    {"members", QJsonArray{QJsonObject{{"accountId", "u1"},
                                                                       {"modeRoleType", 8}}}}}},
    };
}

bool BoardTest::enter(const QJsonObject& params) {
    // Shared: a result later than the wait has somewhere to go.
    const auto joined = std::make_shared<std::optional<bool>>();
    mediaboardsvc::instance()->enter_mediaboard(params,
                                                [joined](bool result) { *joined = result; });
    EXPECT_TRUE(wait_until([&] { return joined->has_value(); }, 40000));
    return joined->value_or(false);
}

bool BoardTest::enter_window(const QJsonObject& params) {
    QSignalSpy joined(mediaboardsvc::instance(), &mediaboardsvc::on_join_room);
    native_layer::instance()->enter_mediaboard(params);
    // The window shows a few turns of the event loop after it is made.
    return rootwidget::instance()->window() &&
           wait_until(
               [&] {
                   QWidget* window = rootwidget::instance()->window();
                   return !joined.isEmpty() && window && window->isVisible();
               },
               40000);
}

QJsonObject BoardTest::reply_of(
    const std::function<void(std::function<void(QJsonObject)>)>& request) {
    std::vector<QJsonObject> replies;
    request([&replies](QJsonObject reply) { replies.push_back(reply); });
    // Generous: a reply cut at its size bound comes once the bound was read, slowly under load.
    EXPECT_TRUE(wait_until([&] { return !replies.empty(); }, 60000));
    wait_until([] { return false; }, 300);
    EXPECT_EQ(replies.size(), 1u);
    return replies.empty() ? QJsonObject() : replies.front();
}

}  // namespace VLTest
