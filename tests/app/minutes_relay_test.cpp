#include "app/board_fixture.h"
#include "app/host_link_fixture.h"
#include "app/minutes_fixture.h"

#include "model/treemodel.h"
#include "service/ipc_service.h"
#include "service/meeting_minutes_service.h"
#include "view/meeting_minutes_view.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QWebSocket>

using mardusk::velorin::model::treemodel;
using mardusk::velorin::service::ipc_service;
using mardusk::velorin::service::meeting_minutes_service;
using mardusk::velorin::view::meeting_minutes_view;
using VLTest::AppWorld;
using json = nlohmann::json;

namespace {

// The server's outline as text; the same for a model's rows.
using VLTest::outline_of;

json outline_topic(const char* id, json subs = json::array()) {
    return {{"nodeId", id}, {"name", id}, {"subs", std::move(subs)}};
}

// This program (session "S") with the front-end stand-in as its host, relaying its minutes to
// the meeting service's stand-in, and a second participant's front-end ("B") on that service.
class MinutesRelayTest : public VLTest::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        ASSERT_TRUE(enter());
        ASSERT_TRUE(VLTest::host_link_listening());
        stand_in().command({{"cmd", "minutes"},
                            {"node", "N"},
                            {"root",
                             {{"nodeId", "r"},
                              {"name", "Weekly"},
                              {"subs",
                               {outline_topic("a", {outline_topic("a1"), outline_topic("a2")}),
                                outline_topic("b"), outline_topic("c")}}}}});
        QFile script(QString::fromStdString(m_workDir.file("idle.script")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("{\"sleep\": 120000}\n");
        script.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VELORIN_HOST_LINK_PORT", QString::number(AppWorld::get().host_link_port()));
        env.insert("VELORIN_WEB_SERVICE",
                   QString("http://127.0.0.1:%1").arg(AppWorld::get().stand_in().port()));
        env.insert("VELORIN_WEB_SCRIPT", script.fileName());
        m_front.setProcessEnvironment(env);
        m_front.start(QString::fromStdString(VLTest::builtProgram("web/web")), QStringList());
        ASSERT_TRUE(VLTest::wait_until([] { return ipc_service::instance()->has_client(); }));

        m_other.open(
            QUrl(QString("ws://127.0.0.1:%1/websocket").arg(AppWorld::get().stand_in().port())));
        ASSERT_TRUE(VLTest::wait_until(
            [this] { return m_other.state() == QAbstractSocket::ConnectedState; }));
        QObject::connect(&m_other, &QWebSocket::textMessageReceived, [this](const QString& text) {
            m_notices << QJsonDocument::fromJson(text.toUtf8())
                             .object()
                             .value("minutesNotice")
                             .toObject();
        });
        m_other.sendTextMessage(R"({"command":"front_end","params":[]})");
        // Both front-ends are known to the service before anything is edited.
        ASSERT_TRUE(VLTest::wait_until([] { return relay_count() == 2; }));

        m_service = std::make_shared<meeting_minutes_service>();
        m_view = std::make_unique<meeting_minutes_view>(m_service, nullptr);
        m_view->load();
        ASSERT_TRUE(VLTest::wait_until([this] { return m_view->tree_model()->rowCount() == 3; }));
    }
    void TearDown() override {
        m_view.reset();
        m_service.reset();
        m_other.close();
        m_front.kill();
        m_front.waitForFinished();
        EXPECT_TRUE(VLTest::wait_until([] { return !ipc_service::instance()->has_client(); }));
        BoardTest::TearDown();
    }

    static VLTest::StandIn& stand_in() { return AppWorld::get().stand_in(); }
    // The front-ends the service relays minutes to: its connections that are no sessions.
    static size_t relay_count() {
        size_t count = 0;
        for (const json& record : stand_in().records())
            if (record.value("kind", "") == "text" &&
                record.value("text", "").find("front_end") != std::string::npos)
                ++count;
        return count;
    }
    static json server_minutes() {
        return stand_in().command({{"cmd", "minutesOf"}, {"node", "N"}})["root"];
    }
    QString ours() const { return outline_of(*m_view->tree_model()); }
    // B's edit, as its front-end hands it to the service.
    void other_edits(const QString& command, const QJsonArray& params) {
        QJsonArray all{"session-of-b"};
        for (const QJsonValue& value : params) all.append(value);
        m_other.sendTextMessage(QString::fromUtf8(
            QJsonDocument(QJsonObject{{"command", "minutes_command"},
                                      {"params", QJsonArray{QJsonObject{{"command", command},
                                                                        {"params", all}}}}})
                .toJson(QJsonDocument::Compact)));
    }

    QProcess m_front;
    QWebSocket m_other;
    QList<QJsonObject> m_notices;
    std::shared_ptr<meeting_minutes_service> m_service;
    std::unique_ptr<meeting_minutes_view> m_view;
};

TEST_F(MinutesRelayTest, BothParticipantsOutlinesFollowTheServersAfterEachEdit) {
    auto* model = m_view->tree_model();
    // Ours: a new topic after "b", named, then indented into "b" without the view.
    ASSERT_TRUE(model->insertRow(2));
    model->setData(model->index(2, 0), "new");
    ASSERT_TRUE(VLTest::wait_until([this] { return m_notices.size() == 1; }));
    EXPECT_EQ(m_notices[0].value("fromSessionId").toString(), "S");
    EXPECT_EQ(m_notices[0].value("action").toInt(), 3);
    EXPECT_EQ(outline_of(server_minutes()), ours());
    ASSERT_TRUE(model->moveRows({}, 2, 1, model->index(1, 0), 0));
    ASSERT_TRUE(VLTest::wait_until([this] { return m_notices.size() == 2; }));
    EXPECT_EQ(ours(), "a(a1,a2),b(new),c");
    EXPECT_EQ(outline_of(server_minutes()), ours());

    // Theirs: "a" goes and its sub-topics stay; "a2" is outdented and adopts what follows it.
    other_edits("deleteSummary", {"a"});
    ASSERT_TRUE(VLTest::wait_until([&] { return ours() == "a1,a2,b(new),c"; }))
        << ours().toStdString();
    EXPECT_EQ(outline_of(server_minutes()), ours());
    other_edits(
        "moveSummary",
        {QJsonObject{
            {"nodeId", "new"}, {"parentNodeId", "r"}, {"beforeNodeId", "b"}, {"equalOrder", 3}}});
    other_edits("updateSummaryName", {"c", "C"});
    ASSERT_TRUE(VLTest::wait_until([&] { return ours().endsWith("C"); })) << ours().toStdString();
    EXPECT_EQ(outline_of(server_minutes()), ours());
}

// The other's refused edit is on no outline: ours needs no reload.
TEST_F(MinutesRelayTest, AFailedEditOfTheOtherLeavesOurMinutesAsTheServers) {
    QSignalSpy lists(m_service.get(), &meeting_minutes_service::minutes_list_requested);
    stand_in().command({{"cmd", "minutesFault"}, {"command", "createSummary"}});
    other_edits("createSummary", {QJsonObject{{"nodeId", "x"},
                                              {"mountMeetingNodeId", "N"},
                                              {"name", "x"},
                                              {"parentNodeId", "r"},
                                              {"beforeNodeId", ""},
                                              {"equalOrder", 0}}});
    ASSERT_TRUE(VLTest::wait_until([this] { return m_notices.size() == 1; }));
    EXPECT_EQ(m_notices[0].value("action").toInt(), 4);
    // Ours heard it too, on the same road, before a rename we make now.
    auto* model = m_view->tree_model();
    model->setData(model->index(2, 0), "C");
    ASSERT_TRUE(VLTest::wait_until([this] { return m_notices.size() == 2; }));
    EXPECT_EQ(lists.count(), 0);
    EXPECT_FALSE(m_view->refused_note()->isVisibleTo(m_view.get()));
    EXPECT_EQ(ours(), "a(a1,a2),b,C");
    EXPECT_EQ(outline_of(server_minutes()), ours());
}

// The service refuses our indent and tells us too: our outline, the only wrong one, is undone
// without a list, and we are told.
TEST_F(MinutesRelayTest, OurRefusedEditComesBackUndoneWithANote) {
    QSignalSpy lists(m_service.get(), &meeting_minutes_service::minutes_list_requested);
    stand_in().command({{"cmd", "minutesFault"}, {"command", "moveSummary"}});
    auto* model = m_view->tree_model();
    ASSERT_TRUE(model->moveRows({}, 1, 1, model->index(0, 0), 2));
    EXPECT_EQ(ours(), "a(a1,a2,b),c");
    ASSERT_TRUE(VLTest::wait_until([&] { return ours() == "a(a1,a2),b,c"; }))
        << ours().toStdString();
    EXPECT_EQ(m_view->refused_note()->text(), "主题“b”未能移动");
    EXPECT_TRUE(m_view->refused_note()->isVisibleTo(m_view.get()));
    EXPECT_EQ(lists.count(), 0);
    EXPECT_EQ(outline_of(server_minutes()), ours());
    // The other participant heard of the refusal as well.
    ASSERT_TRUE(VLTest::wait_until([this] { return m_notices.size() == 1; }));
    EXPECT_EQ(m_notices[0].value("action").toInt(), 8);
}

}  // namespace
