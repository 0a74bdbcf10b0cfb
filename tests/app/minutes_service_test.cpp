#include "app/minutes_fixture.h"

#include "service/ipc_service.h"
#include "service/meeting_minutes_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

using mardusk::velorin::service::ipc_service;
using mardusk::velorin::service::meeting_minutes_service;
using VLTest::AppWorld;

namespace {

constexpr const char* kListPath = "/MeetingServer/summary/getListByNode";

class MinutesServiceTest : public VLTest::MinutesTest {
protected:
    void TearDown() override {
        AppWorld::get().stand_in().httpFault(kListPath, "");
        MinutesTest::TearDown();
    }

    // Every signal of the service, counted.
    std::vector<std::unique_ptr<QSignalSpy>> spy_all() {
        // The order is a contract: the notices test picks spies by index, 0 created, 1 updated, 4
        // create failed, 7 move failed. A signal put in the middle would shift those without a
        // compile error.
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        auto* s = m_service.get();
        spies.push_back(
            std::make_unique<QSignalSpy>(s, &meeting_minutes_service::node_created_received));
        spies.push_back(
            std::make_unique<QSignalSpy>(s, &meeting_minutes_service::node_updated_received));
        spies.push_back(
            std::make_unique<QSignalSpy>(s, &meeting_minutes_service::node_deleted_received));
        spies.push_back(
            std::make_unique<QSignalSpy>(s, &meeting_minutes_service::node_moved_received));
        spies.push_back(
            std::make_unique<QSignalSpy>(s, &meeting_minutes_service::node_create_command_failed));
        spies.push_back(
            std::make_unique<QSignalSpy>(s, &meeting_minutes_service::node_update_command_failed));
        spies.push_back(
            std::make_unique<QSignalSpy>(s, &meeting_minutes_service::node_delete_command_failed));
        spies.push_back(
            std::make_unique<QSignalSpy>(s, &meeting_minutes_service::node_move_command_failed));
        return spies;
    }
    // One sum over all spies lets a test show that none of the signals fired, whichever it might
    // have been.
    static int total(const std::vector<std::unique_ptr<QSignalSpy>>& spies) {
        int count = 0;
        for (const auto& spy : spies) count += spy->count();
        return count;
    }
};

TEST_F(MinutesServiceTest, TheListIsPostedByNodeAndOnlyABooleanTrueStateCounts) {
    // The second reply differs from the first only in the type of its state, the number 1 for
    // true, so a lenient conversion to bool would list it and fail the case.
    const struct {
        const char* reply;
        bool listed;
    } cases[] = {
        {R"({"state":true,"result":{"nodeId":"r","name":"Weekly"}})", true},
        {R"({"state":1,"result":{"nodeId":"r","name":"Weekly"}})", false},
        {R"({"state":false})", false},
    };
    for (const auto& c : cases) {
        AppWorld::get().stand_in().overrideHttp(kListPath, std::string(c.reply));
        QSignalSpy listed(m_service.get(), &meeting_minutes_service::minutes_list_retrieved);
        QSignalSpy failed(m_service.get(), &meeting_minutes_service::minutes_list_retrieve_failed);
        // Requests of earlier passes stay in the record, so the check below is for exactly one
        // more than this.
        const size_t before = VLTest::requests_to(kListPath).size();
        m_service->get_list_by_node();
        // Waiting for either signal lets a wrong outcome end the wait at once and show up in the
        // counts below.
        ASSERT_TRUE(VLTest::wait_until([&] { return listed.count() + failed.count() > 0; }));
        EXPECT_EQ(listed.count(), c.listed ? 1 : 0) << c.reply;
        if (c.listed)
            EXPECT_EQ(listed.at(0).at(0).toJsonObject().value("name").toString(), "Weekly");
        const auto requests = VLTest::requests_to(kListPath);
        // Must be fatal: back() below needs at least one recorded request.
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(requests.back().body, "sessionId=S&mountMeetingNodeId=N");
        EXPECT_TRUE(requests.back().head.contains("application/x-www-form-urlencoded"));
    }
    // A transport failure is a failure too.
    AppWorld::get().stand_in().httpFault(kListPath, "drop");
    QSignalSpy failed(m_service.get(), &meeting_minutes_service::minutes_list_retrieve_failed);
    m_service->get_list_by_node();
    EXPECT_TRUE(VLTest::wait_until([&] { return failed.count() == 1; }));
}

TEST_F(MinutesServiceTest, TheNodeIdIsPercentEncodedInTheListRequest) {
    // Qt's JSON objects are values: info is a copy, so the changed node has to be written back
    // into params before entering with them.
    QJsonObject params = board_params();
    QJsonObject info = params["meetingInfo"].toObject();
    // Unencoded, the & would end the field and start another one. The last character takes three
    // bytes in UTF-8, E5 91 A8, hence three escapes in the expected body.
    info["node"] = QJsonObject{{"nodeId", "n&x=周"}, {"name", "n"}};
    params["meetingInfo"] = info;
    ASSERT_TRUE(enter(params));
    QSignalSpy listed(m_service.get(), &meeting_minutes_service::minutes_list_retrieved);
    m_service->get_list_by_node();
    ASSERT_TRUE(VLTest::wait_until([&] { return listed.count() == 1; }));
    EXPECT_EQ(VLTest::requests_to(kListPath).back().body,
              "sessionId=S&mountMeetingNodeId=n%26x%3D%E5%91%A8");
}

TEST_F(MinutesServiceTest, CommandsAreIndentedFramesWithSortedKeysAndExactParams) {
    m_service->send_node_delete_command("a");
    const QString frame = m_front->next_frame();
    // Indentation and key order are lost once the frame is parsed, so they are checked on the raw
    // text first and the content on the parsed object after it.
    EXPECT_TRUE(frame.startsWith("{\n    \"data\": {\n        \"command\": \"deleteSummary\",\n"))
        << frame.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(frame.toUtf8()).object().value("data").toObject(),
              (QJsonObject{{"command", "deleteSummary"}, {"params", QJsonArray{"S", "a"}}}));

    m_service->send_node_update_command("a", "周会");
    EXPECT_EQ(next_command(), (QJsonObject{{"command", "updateSummaryName"},
                                           {"params", QJsonArray{"S", "a", "周会"}}}));
    // The sibling to go before is the last argument, after the order number: 2 ends up in
    // equalOrder and "b" in beforeNodeId.
    m_service->send_node_move_command("a", "p", 2, "b");
    EXPECT_EQ(next_command().value("params").toArray(),
              (QJsonArray{"S", QJsonObject{{"nodeId", "a"},
                                           {"parentNodeId", "p"},
                                           {"beforeNodeId", "b"},
                                           {"equalOrder", 2}}}));
}

TEST_F(MinutesServiceTest, NoticesRaiseTheirSignalFromOthersAndOwnFailuresAboutTheMinutes) {
    auto spies = spy_all();
    // Each notice has one reason to stay silent: the first two carry the own session S, the third
    // another topicType, the fourth an action that raises none of these signals.
    const QJsonObject silent[] = {
        {{"fromSessionId", "S"}, {"topicType", 6}, {"action", 1}, {"topicId", "a"}},
        {{"fromSessionId", "S"}, {"topicType", 6}, {"action", 7}, {"topicId", "a"}},
        {{"fromSessionId", "other"}, {"topicType", 5}, {"action", 1}, {"topicId", "a"}},
        {{"fromSessionId", "other"}, {"topicType", 6}, {"action", 9}, {"topicId", "unlisted"}},
    };
    for (const QJsonObject& msg : silent)
        emit ipc_service::instance()->meeting_minutes_msg_received(msg);
    // Read without waiting, which relies on the service handling the notice within the emit, in
    // the same thread.
    EXPECT_EQ(total(spies), 0);
    EXPECT_FALSE(VLTest::log_text().contains("unlisted"));

    auto& created = *spies[0];
    emit ipc_service::instance()->meeting_minutes_msg_received(
        {{"fromSessionId", "other"},
         {"topicType", 6},
         {"action", 3},
         {"actionValue",
          QJsonObject{{"equalOrder", 2}, {"higherId", "P"}, {"name", "N"}, {"nodeId", "X"}}}});
    ASSERT_EQ(created.count(), 1);
    // The signal's order is node, name, parent, position, taken from nodeId, name, higherId and
    // equalOrder.
    EXPECT_EQ(created.at(0), (QList<QVariant>{"X", "N", "P", 2}));

    auto& renamed = *spies[1];
    // A rename carries its id in topicId and the bare name as actionValue, unlike a creation,
    // whose actionValue is an object holding both.
    emit ipc_service::instance()->meeting_minutes_msg_received({{"fromSessionId", "other"},
                                                                {"topicType", 6},
                                                                {"action", 5},
                                                                {"topicId", "t"},
                                                                {"actionValue", "新名"}});
    ASSERT_EQ(renamed.count(), 1);
    EXPECT_EQ(renamed.at(0), (QList<QVariant>{"t", "新名"}));

    // Failures name the topic, through the host link's own method.
    auto& moveFailed = *spies[7];
    // Sent by the front end, this notice arrives through the event loop, so its signal has to be
    // waited for.
    m_front->send(
        {{"method", "handle_meetingminutes_msg"},
         {"params",
          QJsonObject{
              {"fromSessionId", "other"}, {"topicType", 6}, {"action", 8}, {"topicId", "m"}}}});
    ASSERT_TRUE(VLTest::wait_until([&] { return moveFailed.count() == 1; }));
    EXPECT_EQ(moveFailed.at(0).at(0).toString(), "m");

    // An own edit the server refused is no echo of what is applied here: this outline alone
    // is wrong and has to hear of it.
    auto& createFailed = *spies[4];
    // Created only now, so its counts start with the two own notices that follow.
    QSignalSpy answered(m_service.get(), &meeting_minutes_service::own_command_answered);
    emit ipc_service::instance()->meeting_minutes_msg_received(
        {{"fromSessionId", "S"}, {"topicType", 6}, {"action", 4}, {"topicId", "own"}});
    ASSERT_EQ(createFailed.count(), 1);
    EXPECT_EQ(createFailed.at(0).at(0).toString(), "own");
    // Every own notice answers a command: the node it is about, and whether it went through.
    emit ipc_service::instance()->meeting_minutes_msg_received(
        {{"fromSessionId", "S"},
         {"topicType", 6},
         {"action", 3},
         {"actionValue",
          QJsonObject{{"equalOrder", 0}, {"higherId", "r"}, {"name", "N"}, {"nodeId", "Y"}}}});
    ASSERT_EQ(answered.count(), 2);
    EXPECT_EQ(answered.at(0), (QList<QVariant>{"own", false}));
    // This notice has no topicId; the answer's id comes from nodeId inside actionValue.
    EXPECT_EQ(answered.at(1), (QList<QVariant>{"Y", true}));
}

TEST_F(MinutesServiceTest, LogsMaskSessionIdsAndACommandWithoutFrontEndIsLoggedAsLost) {
    emit ipc_service::instance()->meeting_minutes_msg_received(
        {{"fromSessionId", "other-session-7f3a"},
         {"topicType", 6},
         {"action", 1},
         {"topicId", "masked-case"}});
    // Both checks are needed: the last four characters remain to tell sessions apart, and the
    // whole id must not appear anywhere else in the log.
    const QString log = VLTest::log_text();
    EXPECT_TRUE(log.contains("...7f3a"));
    EXPECT_FALSE(log.contains("other-session-7f3a"));

    m_front->disconnect();
    // The service side learns of the disconnect only later; a command sent before that would still
    // find a client and not be logged as lost.
    ASSERT_TRUE(VLTest::wait_until([] { return !ipc_service::instance()->has_client(); }));
    m_service->send_node_delete_command("lost-node");
    EXPECT_TRUE(VLTest::log_text().contains("lost node delete command, no host client"));
}

}  // namespace
