#include "app/board_fixture.h"

#include "network/json_depth.h"
#include "network/json_repeated_keys.h"
#include "service/contacts_svc.h"
#include "service/meetingsvc.h"
#include "service/user_svc.h"
#include "support/leak_check.h"
#include "support/run_cost.h"
#include "support/scripted_http_server.h"
#include "util/server_settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <iostream>
#include <optional>

using mardusk::velorin::service::api_svc_base;
using mardusk::velorin::service::contacts_svc;
using mardusk::velorin::service::meetingsvc;
using mardusk::velorin::service::user_svc;
using VLTest::AppWorld;
using VLTest::requests_to;

namespace {

// Tests start after enter has succeeded, and the forms they expect carry session S, meeting T and
// node N.
class RestTest : public VLTest::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        // If this fails, gtest skips the test body but still runs TearDown.
        ASSERT_TRUE(enter());
    }
    void TearDown() override {
        for (const char* path : m_faulted) AppWorld::get().stand_in().httpFault(path, "");
        BoardTest::TearDown();
    }

    void fault(const char* path, const char* kind) {
        AppWorld::get().stand_in().httpFault(path, kind);
        m_faulted.push_back(path);
    }

    // Holds bare pointers that are read in TearDown, so paths have to be string literals or
    // otherwise outlive the test body.
    std::vector<const char*> m_faulted;
};

// Each row names a call, its path and the exact body. Text is encoded as UTF-8 bytes: "周会" becomes
// %E5%91%A8%E4%BC%9A, " & " becomes %20%26%20 and "=" becomes %3D.
TEST_F(RestTest, EveryMeetingCallPostsItsFormWithValuesPercentEncoded) {
    auto* meeting = meetingsvc::instance();
    const struct {
        std::function<void(api_svc_base::callback)> call;
        const char* path;
        const char* body;
    } cases[] = {
        {[=](auto done) {
             // The comma between members stays unencoded, and an empty list, as in the next row,
             // still sends its key with nothing after the "=".
             meeting->kicked_out({"a", "b"}, done);
         },
         "/meeting/kickedOut", "sessionId=S&meetingId=T&members=a,b"},
        {[=](auto done) { meeting->urge_one_urge({}, done); }, "/meeting/urgeOneUrge",
         "sessionId=S&meetingId=T&members="},
        {[=](auto done) { meeting->bull_meeting_speaker("u2", done); },
         "/meeting/bullMeetingSpeaker", "sessionId=S&meetingId=T&speakerAccountId=u2"},
        {[=](auto done) { meeting->switch_permission_on(done); }, "/meeting/switchPermission",
         "sessionId=S&meetingId=T&on=1"},
        {[=](auto done) { meeting->switch_permission_off(done); }, "/meeting/switchPermission",
         "sessionId=S&meetingId=T&on=0"},
        {[=](auto done) { meeting->review_speaker_request(77, 2, done); },
         "/meeting/reviewSpeakerRequest",
         "sessionId=S&meetingId=T&meetingSpeakerRequestId=77&reviewStatus=2"},
        {[=](auto done) { meeting->resign_speaker(done); }, "/meeting/resignSpeaker",
         "sessionId=S&meetingId=T"},
        {[=](auto done) { meeting->update_node_name("周会 & x=1", done); }, "/node/updateName",
         "sessionId=S&nodeId=N&name=%E5%91%A8%E4%BC%9A%20%26%20x%3D1"},
        {[=](auto done) {
             // A space is sent as %20, not as the "+" that forms also allow, so "p s" reads p%20s.
             meeting->add_node_users({"a", "b"}, "p s", done);
         },
         "/node/addUser", "sessionId=S&nodeId=N&members=a,b&ps=p%20s"},
        {[=](auto done) { meeting->get_invite_code(done); }, "/node/getInviteCode",
         "sessionId=S&nodeId=N"},
    };
    for (const auto& c : cases) {
        const QString path = QString("/MeetingServer") + c.path;
        // switchPermission appears in two rows, so the requests are counted before the call and
        // have to grow by exactly one.
        const size_t before = requests_to(path).size();
        EXPECT_EQ(reply_of(c.call).value("state"), true) << c.path;
        const auto sent = requests_to(path);
        // Fatal, because sent.back() below needs an entry.
        ASSERT_EQ(sent.size(), before + 1) << c.path;
        EXPECT_EQ(sent.back().body, c.body);
        EXPECT_TRUE(sent.back().request_line.startsWith("POST "));
        EXPECT_TRUE(sent.back().head.contains("\r\nContent-Type: application/x-www-form-urlencoded",
                                              Qt::CaseInsensitive));
    }
}

// Makes the same call under one fault after another; reply_of gives the object that the callback
// received.
TEST_F(RestTest, RepliesComeFromTheMeetingStateOnceEachWhateverTheirShape) {
    AppWorld::get().stand_in().command(
        {{"cmd", "meeting"}, {"info", {{"onPermission", 1}, {"node", {{"nodeId", "N"}}}}}});
    auto info = [](auto done) { meetingsvc::instance()->get_meeting_mode_info(done); };
    // Serves as the reference: the reply under the "split" fault has to give the very same object.
    const QJsonObject whole = reply_of(info);
    EXPECT_EQ(whole.value("result").toObject().value("onPermission"), 1);

    fault("/MeetingServer/meeting/getMeetingModeInfo", "split");
    EXPECT_EQ(reply_of(info), whole);

    fault("/MeetingServer/meeting/getMeetingModeInfo", "302");
    // The redirect isn't followed but reported as a failure. neterrcode is 0, so httpStatus is
    // what tells the caller about it.
    EXPECT_EQ(reply_of(info),
              QJsonObject({{"state", false}, {"neterrcode", 0}, {"httpStatus", 302}}));

    fault("/MeetingServer/meeting/getMeetingModeInfo", "500");
    const QJsonObject failed = reply_of(info);
    EXPECT_EQ(failed.value("state"), false);
    // Unlike the 302, a 500 counts as a network error; the test leaves open which code it gets.
    EXPECT_NE(failed.value("neterrcode").toInt(), 0);

    fault("/MeetingServer/meeting/getMeetingModeInfo", "drop");
    EXPECT_EQ(reply_of(info).value("state"), false);

    AppWorld::get().stand_in().overrideHttp("/MeetingServer/meeting/getMeetingModeInfo", "[1]");
    // The body is valid JSON but an array, so the callback still runs and gets an empty object.
    EXPECT_EQ(reply_of(info), QJsonObject());
}

// A 500 MB minutes list once peaked at 5.3 GB and an endless one reached 22 GB: a body beyond
// the limit ("maxReplyBytes", here 2 MB) fails its request, whether declared or only sent,
// before more than the limit is held.
TEST_F(RestTest, ABodyBeyondTheLimitFailsItsRequest) {
    // 1 << 20 characters make 1 MiB, which with the few around them stays under the limit of 2 MiB
    // set below.
    const std::string fits = "{\"state\": true, \"result\": \"" + std::string(1 << 20, 'x') + "\"}";
    // The handler uses `fits` by reference, so the string is declared before the server and
    // outlives it.
    VLTest::ScriptedHttpServer server(
        [&](const std::string& request, const VLTest::ScriptedHttpServer::Send& send) {
            // 3200 chunks of 64 KiB make 200 MiB, the most that either long reply sends; the loops
            // stop sooner once send returns false.
            const std::string chunk(1 << 16, ' ');
            if (request.find(" /MeetingServer/fits ") != std::string::npos) {
                send(VLTest::httpResponse(200, fits));
            } else if (request.find(" /MeetingServer/declared ") != std::string::npos) {
                // Declares 500 MiB (524288000 bytes), so the header alone shows that the body is
                // too large.
                if (send("HTTP/1.1 200 OK\r\nContent-Length: 524288000\r\n\r\n{"))
                    for (int sent = 0; sent < 3200 && send(chunk); ++sent) {
                    }
            } else if (send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n{")) {
                // Without a Content-Length the body runs until the connection closes, so only the
                // bytes received can show that the limit is passed.
                for (int sent = 0; sent < 3200 && send(chunk); ++sent) {
                }
            }
        });
    const VLTest::ServerConfigChange limited([&](QJsonObject& config) {
        // toObject returns a copy, so the changed object has to be written back into config. Keys
        // other than biz keep their values.
        QJsonObject servers = config["server"].toObject();
        servers["biz"] = QString("http://127.0.0.1:%1").arg(server.port().c_str());
        config["server"] = servers;
        config["maxReplyBytes"] = 2 << 20;
    });
    api_svc_base service;
    const struct {
        const char* path;
        QJsonObject reply;
    } cases[] = {
        {"/fits", QJsonObject{{"state", true}, {"result", QString(1 << 20, 'x')}}},
        {"/declared", QJsonObject{{"state", false}, {"neterrcode", 299}}},
        {"/endless", QJsonObject{{"state", false}, {"neterrcode", 299}}},
    };
    for (const auto& c : cases) {
        QJsonObject reply;
        // The cost covers the request from the post to its reply, so the heap peak includes
        // whatever was buffered of the body.
        const VLTest::RunCost cost = VLTest::costOf(
            [&] { reply = reply_of([&](auto done) { service.post_form(c.path, "", done); }); },
            VLTest::kCallerAndNetwork);
        std::cout << "[ figures  ] REST reply " << c.path << ": " << cost.time.count()
                  << " ms, heap peak " << cost.heap / 1024 << " KB\n";
        EXPECT_EQ(reply, c.reply) << c.path;
        // The heap of the request and its reply, against the 200 MB an unbounded reader holds.
        EXPECT_LT(cost.heap, 32u << 20) << c.path;
    }
    // The default is 16 MiB (16777216 bytes). A negative setting falls back to it just as a
    // missing one does.
    EXPECT_EQ(mardusk::velorin::util::server_settings::read("{}").max_reply_bytes, 16 << 20);
    EXPECT_EQ(
        mardusk::velorin::util::server_settings::read(R"({"maxReplyBytes": -5})").max_reply_bytes,
        16 << 20);
}

// Values nested deeper than kept read as null; brackets inside strings count for nothing.
TEST(JsonDepth, ValuesTooDeepAreCutAndTheirObjectsCounted) {
    using mardusk::velorin::network::cut_json;
    // The count is of objects within cut values, not of cuts. In the first row, b's array is level
    // 2 and the array inside it level 3, so that one becomes null and its two objects, {"x":{}}
    // and the inner {}, give 2. In the second, {"a":[1]} and [{}] hold one object each.
    const struct {
        const char* text;
        int depth;
        const char* kept;
        int cut;
    } cases[] = {
        {R"({"a":"[[{\"}","b":[[{"x":{}}],2]})", 2, R"({"a":"[[{\"}","b":[null,2]})", 2},
        {R"([{"a":[1]},[{}]])", 1, "[null,null]", 2},
        {R"({"a":[1]})", 2, R"({"a":[1]})", 0},
    };
    for (const auto& c : cases) {
        // Starts at a value that can't be a count, so the row without a cut also proves that 0 is
        // written.
        int cut = -1;
        EXPECT_EQ(cut_json(c.text, c.depth, &cut), QByteArray(c.kept)) << c.text;
        EXPECT_EQ(cut, c.cut) << c.text;
    }
    // Qt's reader refuses the whole text; read_json keeps what lies within its depth.
    const int levels = 1500;
    // One object around 1500 arrays with an empty object in the middle. The outer object and its
    // key survive, and the innermost {} is the single object counted as cut.
    const QByteArray deep = "{\"k\":" + QByteArray("[").repeated(levels) + "{}" +
                            QByteArray("]").repeated(levels) + "}";
    EXPECT_TRUE(QJsonDocument::fromJson(deep).isNull());
    int cut = 0;
    const QJsonDocument read = mardusk::velorin::network::read_json(deep, &cut);
    EXPECT_TRUE(read.object().contains("k"));
    EXPECT_EQ(cut, 1);
}

// Qt's reader loses an array or object that a repeated key replaces: such values are written as
// null before it reads the text, and the document read is the one it would have read.
TEST(JsonRepeatedKeys, ReplacedValuesAreDroppedBeforeQtReadsTheText) {
    using mardusk::velorin::network::drop_replaced_values;
    using mardusk::velorin::network::read_json;
    const struct {
        const char* text;
        const char* kept;
    } cases[] = {
        {R"({"a":{"x":1},"a":{"x":2}})", R"({"a":null,"a":{"x":2}})"},
        {R"({"a" : [1], "b":2, "a":[3]})", R"({"a" :null, "b":2, "a":[3]})"},
        {R"({"o":{"a":[1],"a":2},"o":3})", R"({"o":null,"o":3})"},
        {R"({"o":{"a":[1],"a":2}})", R"({"o":{"a":null,"a":2}})"},
        {R"({"a\u0062":{},"ab":1})", R"({"a\u0062":null,"ab":1})"},
        // Alike only before their escapes are read; in other objects; inside strings.
        {R"({"a\nb":{},"anb":1})", R"({"a\nb":{},"anb":1})"},
        {R"([{"a":{}},{"a":{}}])", R"([{"a":{}},{"a":{}}])"},
        {R"({"k":"\"a\":{},\"a\":1","a":{}})", R"({"k":"\"a\":{},\"a\":1","a":{}})"},
    };
    for (const auto& c : cases) {
        // The first check pins the exact text, the second that read_json gives the document Qt
        // reads from it.
        EXPECT_EQ(drop_replaced_values(c.text), QByteArray(c.kept)) << c.text;
        EXPECT_EQ(read_json(c.text), QJsonDocument::fromJson(c.kept)) << c.text;
    }
    // A meeting server's reply that repeats an object's key, read once for each of its replies.
    const QByteArray reply =
        "{\"state\":true,\"result\":{\"openTime\":\r1,\"node\":{\"nodeId\":"
        "\"N\"},\"openTime\":\r1,\"node\":{\"nodeId\":\"N\"}}}";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(read_json(reply).object()["result"].toObject()["node"].toObject()["nodeId"], "N");
    // Comparing documents can't reveal a lost value, since the result is the same with or without
    // it; that takes a leak check.
    EXPECT_FALSE(VLTest::leaksFound());
}

TEST_F(RestTest, ARefusedPortReachesTheCallbackAsNetworkErrorOne) {
    const VLTest::ServerConfigChange refused([](QJsonObject& config) {
        QJsonObject server = config["server"].toObject();
        // Points the service at a free port, where nothing accepts the connection. Qt reports this
        // as ConnectionRefusedError, whose value is 1, and with no HTTP reply the expected object
        // has no httpStatus.
        server["biz"] = QString("http://127.0.0.1:%1").arg(VLTest::free_port());
        config["server"] = server;
    });
    api_svc_base service;
    EXPECT_EQ(reply_of([&](auto done) { service.post_form("/x", "", done); }),
              QJsonObject({{"state", false}, {"neterrcode", 1}}));
}

TEST_F(RestTest, AReplyAfterItsServiceIsGoneIsDropped) {
    AppWorld::get().stand_in().overrideHttp("/MeetingServer/user/searchUser", std::nullopt, 300);
    // The override wasn't set through fault(), so its path is added by hand for TearDown.
    m_faulted.push_back("/MeetingServer/user/searchUser");
    auto* service = new user_svc;
    bool called = false;
    service->post_form("/user/searchUser", "", [&called](QJsonObject) { called = true; });
    // Deleted while its request is still open; the callback refers to `called`, which lives to the
    // end of the test.
    delete service;
    // The condition is never true, so this is a plain delay that gives the late reply time to
    // arrive. Without it the check below would pass merely because nothing had come yet.
    VLTest::wait_until([] { return false; }, 800);
    EXPECT_FALSE(called);
}

TEST_F(RestTest, SearchingAUserSignalsFoundOnlyForAnObjectResult) {
    AppWorld::get().stand_in().command(
        {{"cmd", "meeting"}, {"users", {{"139", {{"accountId", "u9"}}}}}});
    user_svc users;
    // Both spies exist before the first search, so each sees the signals of both.
    QSignalSpy found(&users, &user_svc::user_found);
    QSignalSpy not_found(&users, &user_svc::user_not_found);

    users.search_user("138");
    ASSERT_TRUE(not_found.wait(10000));
    EXPECT_EQ(requests_to("/MeetingServer/user/searchUser").back().body,
              "sessionId=S&number=138&onlySearchParent=0");

    users.search_user("139");
    ASSERT_TRUE(found.wait(10000));
    EXPECT_EQ(found.at(0).at(0).toJsonObject(), QJsonObject({{"accountId", "u9"}}));
    // Still the one from the first search: a user who is found must not raise both signals.
    EXPECT_EQ(not_found.count(), 1);

    users.update_nick_name("小 王");
    EXPECT_TRUE(VLTest::wait_until(
        [] { return !requests_to("/MeetingServer/user/updateNickName").empty(); }));
    EXPECT_EQ(requests_to("/MeetingServer/user/updateNickName").back().body,
              "sessionId=S&nickName=%E5%B0%8F%20%E7%8E%8B");
}

TEST_F(RestTest, RecentContactsAskForTheRowsAndFailuresSignalFailed) {
    AppWorld::get().stand_in().command(
        {{"cmd", "meeting"},
         {"contacts", {{{"accountId", "c1"}}, {{"accountId", "c2"}}, {{"accountId", "c3"}}}}});
    contacts_svc contacts;
    QSignalSpy recent(&contacts, &contacts_svc::recent_contacts_retrieved);
    contacts.get_recent_list(2);
    ASSERT_TRUE(recent.wait(10000));
    EXPECT_EQ(recent.at(0).at(0).toJsonArray().size(), 2);
    EXPECT_EQ(requests_to("/MeetingServer/contact/getRecentList").back().body,
              "sessionId=S&offset=0&rows=2");

    // The list request now gets a 500, and the service has to turn that into its failure signal.
    fault("/MeetingServer/contact/getContacts", "500");
    QSignalSpy failed(&contacts, &contacts_svc::contacts_retrieve_failed);
    contacts.get_contacts();
    EXPECT_TRUE(failed.wait(10000));
}

}  // namespace
