/*
 * Sends HTTP requests to a scripted server on the loopback address and checks both ends: the text
 * the server received and the reply record the caller gets. Most tests start a server with a fixed
 * answer, fill a request whose constructor argument picks GET (0) or POST (1), and pass both to
 * sendTo(). The failure tests check which error text comes back, and the last one runs the same
 * request inside a mission and follows its status.
 */
#include "mission/http_request_mission.h"
#include "networking/http_request.h"

#include "io/velorin_service.h"
#include "support/engine_fixture.h"
#include "support/scripted_http_server.h"
#include "support/test_certificates.h"

#include <boost/asio.hpp>

#include <gtest/gtest.h>

namespace {

using velorin::mission::http_reply;
using velorin::mission::http_request;
using velorin::mission::http_request_mission;
using velorin::mission::http_timeouts;
using VLTest::httpResponse;
using VLTest::ScriptedHttpServer;

constexpr const char* kSessionId = "0123456789abcdef0123456789abcdef";

class HttpRequestTest : public VLTest::EngineFixture {
protected:
    // The setting lives in the service instance, not in the fixture, so the authority set by the
    // TLS test would otherwise reach later tests.
    void TearDown() override { VLIO::VelorinService::instance().setConfig("TlsCaFile", ""); }

    // Sends one request of the method to the path on the server.
    static http_reply sendTo(const ScriptedHttpServer& server, http_request& request,
                             const std::string& scheme = "http",
                             const std::string& path = "/FileServer/group/exist") {
        // The port is known only once the server exists, so the address is set here and not by
        // each test.
        request.set_url({scheme, "127.0.0.1", server.port(), path});
        return request.send();
    }

    static std::string unusedPort() {
        boost::asio::io_context context;
        // Port 0 lets the system pick a free port. The acceptor closes on return, so nothing
        // listens there and a connect is refused.
        boost::asio::ip::tcp::acceptor acceptor(
            context, {boost::asio::ip::make_address("127.0.0.1"), 0});
        return std::to_string(acceptor.local_endpoint().port());
    }
};

ScriptedHttpServer::Handler answering(const std::string& body) {
    // The body is captured by value because the handler runs after the argument is gone.
    return [body](const std::string&) { return httpResponse(200, body); };
}

TEST(HttpRequestForm, EncodesValuesAndJoinsFieldsWithAmpersands) {
    http_request request(1);
    request.add_param("k", "a b&c");
    request.add_param("x", "~-_.");
    // A space becomes a plus and the ampersand %26, while the four marks in the second value stay
    // as they are.
    EXPECT_EQ(request.body(), "k=a+b%26c&x=~-_.");

    request.add_query_param("name", "\xc3\xa9/=?");
    // The explicit length keeps the zero byte and the "cd" after it in the value; without it the
    // string would end at "ab" and the cut would go untested.
    request.add_query_param("cut", std::string("ab\0cd", 5));
    EXPECT_EQ(request.query(), "name=%c3%a9%2f%3d%3f&cut=ab");
}

TEST_F(HttpRequestTest, GetTargetsPathAndQueryAndSendsNoBody) {
    ScriptedHttpServer server(answering(R"({"state":true})"));
    http_request withQuery(0);
    withQuery.add_query_param("md5", "m");
    // A form field on a GET must not reach the server, neither in the target nor as a body.
    withQuery.add_param("ignored", "body");
    ASSERT_TRUE(sendTo(server, withQuery).ok);
    http_request plain(0);
    ASSERT_TRUE(sendTo(server, plain).ok);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // rfind with position 0 matches only at the start, so this is a prefix test on the request
    // line.
    EXPECT_EQ(requests[0].rfind("GET /FileServer/group/exist?md5=m HTTP/1.1\r\n", 0), 0u);
    EXPECT_EQ(requests[0].find("ignored"), std::string::npos);
    // Ending in the blank line that closes the head shows that no body follows.
    EXPECT_EQ(requests[0].substr(requests[0].size() - 4), "\r\n\r\n");
    EXPECT_EQ(requests[1].rfind("GET /FileServer/group/exist HTTP/1.1\r\n", 0), 0u);
}

TEST_F(HttpRequestTest, PostSendsTheFormAndUpperCaseHttpsGoesPlain) {
    ScriptedHttpServer server(answering(R"({"state":true,"result":"abc"})"));
    http_request request(1);
    request.add_param("resourceId", "r");
    // This server has no certificates, so the request gets through only if "HTTPS" is sent without
    // TLS; the lower-case scheme is the one that starts a handshake.
    const http_reply reply = sendTo(server, request, "HTTPS", "/FileServer/group/copy");
    ASSERT_TRUE(reply.ok) << reply.result_text;
    EXPECT_EQ(reply.result_text, "abc");

    const std::string sent = server.requests().at(0);
    EXPECT_EQ(sent.rfind("POST /FileServer/group/copy HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE(sent.find("Content-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
    EXPECT_NE(sent.find("User-Agent: Boost.Beast/144\r\n"), std::string::npos);
    // "resourceId=r" is 10 + 1 + 1 = 12 bytes, the same count the last check cuts from the end.
    EXPECT_NE(sent.find("Content-Length: 12\r\n"), std::string::npos);
    EXPECT_EQ(sent.substr(sent.size() - 12), "resourceId=r");
}

TEST_F(HttpRequestTest, RepliesFillTheRecordOrFailWithOneText) {
    // ok tells whether the reply could be read, state is what it said, so the first row has ok
    // true and state false. A string result goes to the text and leaves the JSON result null; an
    // object does the reverse. A number is not accepted as state, and a null message counts as
    // empty. In the fifth row state stays true although the wrong message type fails the reply.
    const struct {
        const char* body;
        bool ok;
        bool state;
        const char* message;
        const char* resultText;
        const char* result;
    } cases[] = {
        {R"({"state":false,"message":"no"})", true, false, "no", "", "null"},
        {R"({"state":true,"result":{"k":1}})", true, true, "", "", R"({"k":1})"},
        {R"({"state":true,"result":"abc","message":null})", true, true, "", "abc", "null"},
        {R"({"state":0})", false, false, "", "exception when send request", "null"},
        {R"({"state":true,"message":7})", false, true, "", "exception when send request", "null"},
        {"<html>404</html>", false, false, "", "exception when send request", "null"},
    };
    for (const auto& c : cases) {
        ScriptedHttpServer server(answering(c.body));
        http_request request(0);
        const http_reply reply = sendTo(server, request);
        EXPECT_EQ(reply.ok, c.ok) << c.body;
        EXPECT_EQ(reply.state, c.state) << c.body;
        EXPECT_EQ(reply.message, c.message) << c.body;
        EXPECT_EQ(reply.result_text, c.resultText) << c.body;
        EXPECT_EQ(reply.result.dump(), c.result) << c.body;
    }
}

TEST_F(HttpRequestTest, TransportFailuresComeBackAsTexts) {
    http_request refused(0);
    refused.set_url({"http", "127.0.0.1", unusedPort(), "/x"});
    const http_reply reply = refused.send();
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.result_text.rfind("connection error:", 0), 0u) << reply.result_text;

    http_request unresolved(0);
    // The .invalid top-level domain is reserved and never resolves, so this fails in the name
    // lookup, under the same prefix as a refused connect.
    unresolved.set_url({"http", "no-such-host.invalid", "80", "/x"});
    EXPECT_EQ(unresolved.send().result_text.rfind("connection error:", 0), 0u);

    // The JSON around the filler adds 24 + 2 bytes, so the body is 26 bytes over the limit while
    // still being a well-formed reply.
    const std::string huge = R"({"state":true,"result":")" +
                             std::string(http_request::kBodyLimit, 'a') + R"("})";
    ScriptedHttpServer tooLarge(answering(huge));
    http_request large(0);
    const http_reply tooLargeReply = sendTo(tooLarge, large);
    EXPECT_FALSE(tooLargeReply.ok);
    // Compared inside EXPECT_TRUE so that a failure prints the size and not the whole text.
    EXPECT_TRUE(tooLargeReply.result_text == "exception when send request")
        << tooLargeReply.result_text.size();
}

TEST_F(HttpRequestTest, StalledServerFailsAfterTheExchangeTimeout) {
    ScriptedHttpServer server([](const std::string&) { return std::string(); });
    http_request request(0);
    http_timeouts timeouts;
    // Only the exchange limit is shortened. The connect succeeds, so the failure carries the
    // general text and not "connection error:".
    timeouts.exchange = std::chrono::milliseconds(200);
    request.set_timeouts(timeouts);
    const http_reply reply = sendTo(server, request);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.result_text, "exception when send request");
}

TEST_F(HttpRequestTest, TlsVerifiesThePeerAgainstTheConfiguredAuthority) {
    // The certificate is issued for the address that sendTo() connects to, so only the unknown
    // authority can make the first request fail.
    const auto certificates = VLTest::makeTestCertificates(m_dir.path(), "IP:127.0.0.1");
    ScriptedHttpServer server(answering(R"({"state":true})"), &certificates);
    http_request unknownAuthority(0);
    const http_reply refused = sendTo(server, unknownAuthority, "https");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.result_text.rfind("handshake error:", 0), 0u) << refused.result_text;

    // Same server, same certificate: the setting is all that differs between the refused and the
    // accepted request.
    VLIO::VelorinService::instance().setConfig("TlsCaFile", certificates.caFile.c_str());
    http_request trusted(0);
    const http_reply reply = sendTo(server, trusted, "https");
    EXPECT_TRUE(reply.ok) << reply.result_text;
    EXPECT_TRUE(reply.state);
}

TEST_F(HttpRequestTest, LogsMaskTheSessionId) {
    // The id is placed in the reply as well as in the query, so both the request line and the
    // reply line of the log have to mask it.
    ScriptedHttpServer server(answering(std::string(R"({"state":true,"result":{"sessionId":")") +
                                        kSessionId + R"("}})"));
    http_request request(0);
    request.add_query_param("sessionId", kSessionId);
    ASSERT_TRUE(sendTo(server, request).ok);
    // The last four characters stay readable. The log sets its own slash before the path, hence
    // the two in a row.
    EXPECT_TRUE(logged("request http:127.0.0.1:" + server.port() +
                       "//FileServer/group/exist?sessionId=****************************cdef"));
    EXPECT_TRUE(logged("reponse:code:200  content:"));
    for (const auto& line : m_messages.messages())
        EXPECT_EQ(line.find(kSessionId), std::string::npos) << line;
}

TEST_F(HttpRequestTest, MissionSucceedsOnAnyReadReplyAndFailsWithout) {
    ScriptedHttpServer server(answering(R"({"state":false,"message":"no"})"));
    std::vector<int> statuses;
    http_request_mission mission;
    mission.set_status_callback(
        [&](VLCore::Guid&, int status, velorin::mission::base_mission*) { statuses.push_back(status); });
    mission.request().set_url({"http", "127.0.0.1", server.port(), "/token"});
    mission.execute();
    // Status 3 ends a mission whose reply was read, even one with state false; the refused mission
    // below ends in 5. The check right after execute() relies on the callbacks having run by the
    // time it returns.
    EXPECT_EQ(statuses, (std::vector<int>{2, 3}));
    EXPECT_FALSE(mission.reply().state);
    EXPECT_EQ(mission.reply().message, "no");

    http_request_mission refused;
    refused.request().set_url({"http", "127.0.0.1", unusedPort(), "/token"});
    refused.execute();
    EXPECT_EQ(refused.get_status(), 5);
    EXPECT_TRUE(logged("mission failed:faile to exeucte http request:http:127.0.0.1:"));
}

}  // namespace
