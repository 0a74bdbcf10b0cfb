#include "networking/transfer_client.h"

#include "io/velorin_service.h"
#include "support/engine_fixture.h"
#include "support/scripted_http_server.h"
#include "support/stand_in.h"

#include <boost/asio.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <future>
#include <thread>

using mardusk::whiteboard::networking::http_mime_part;
using mardusk::whiteboard::networking::kTransferFailureText;
using mardusk::whiteboard::networking::transfer_client;
using mardusk::whiteboard::networking::transfer_limits;
using mardusk::whiteboard::networking::xfer_result;
using VLTest::httpResponse;
using VLTest::ScriptedHttpServer;

namespace {

// Any failure of stat counts as absent, and a directory counts as present.
bool exists(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0;
}

std::string url(const ScriptedHttpServer& server, const std::string& path = "/file") {
    return "http://127.0.0.1:" + server.port() + path;
}

class TransferClient : public VLTest::EngineFixture {
protected:
    // A proxy left in the service by an earlier test would reroute these requests, so it is
    // cleared before as well as after.
    void SetUp() override {
        EngineFixture::SetUp();
        VLIO::VelorinService::instance().resetServerInfo();
    }
    void TearDown() override { VLIO::VelorinService::instance().resetServerInfo(); }
};

TEST_F(TransferClient, TextRequestsReturnErrorPagesAsTheBody) {
    ScriptedHttpServer server(
        [](const std::string&) { return httpResponse(404, "<html>missing</html>", "text/html"); });
    transfer_client client;
    EXPECT_EQ(client.get_string(url(server)), "<html>missing</html>");
}

TEST_F(TransferClient, DownloadsEndByTheirOutcome) {
    // 4 MiB, of which the /drop reply below sends 2 MiB while its Content-Length promises all of
    // it. The client can therefore tell the early end from a complete body.
    const std::string body(4 << 20, 'x');
    ScriptedHttpServer server([&body](const std::string& request) {
        if (request.rfind("GET /drop", 0) == 0)
            return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                   "\r\n\r\n" + body.substr(0, body.size() / 2);
        if (request.rfind("GET /missing", 0) == 0) return httpResponse(500, "<html>oops</html>");
        // Following this redirect would copy a local file into the target, so the download has to
        // fail.
        if (request.rfind("GET /file-url", 0) == 0)
            return std::string("HTTP/1.1 301 Moved\r\nLocation: file:///etc/hostname\r\n"
                               "Content-Length: 0\r\n\r\n");
        return httpResponse(200, body, "application/octet-stream");
    });
    transfer_client client;
    const std::string target = m_dir.file("target.bin");
    const auto cancelAtOnce = [](uint64_t, uint64_t, bool& cancel) { cancel = true; };
    // A cancelled download returns 0 just like a finished one; the absent file is what tells them
    // apart.
    EXPECT_EQ(client.download_file(url(server), target, cancelAtOnce), 0);
    EXPECT_FALSE(exists(target));

    EXPECT_EQ(client.download_file(url(server, "/drop"), target, nullptr), -1);
    // Unlike a cancel, a dropped connection leaves the bytes received so far in the target.
    EXPECT_EQ(VLTest::readFile(target), body.substr(0, body.size() / 2));

    EXPECT_EQ(client.download_file(url(server, "/missing"), target, nullptr), -1);
    EXPECT_EQ(client.download_file(url(server, "/file-url"), target, nullptr), -1);
    EXPECT_EQ(client.download_file(url(server), m_dir.file("no/such/folder/x"), nullptr), -1);

    // The same client and target still work after the failures, and the exact size shows that
    // nothing was appended to older content.
    EXPECT_EQ(client.download_file(url(server), target, nullptr), 0);
    EXPECT_EQ(VLTest::readFile(target).size(), body.size());
}

TEST_F(TransferClient, UnknownLengthReportsTotalZeroAndAGrowingCount) {
    const std::string body(1 << 20, 'y');
    // Without a Content-Length the end of the connection marks the end of the body, so the total
    // is unknown and reported as 0.
    ScriptedHttpServer server([&body](const std::string&) {
        return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body;
    });
    transfer_client client;
    std::vector<std::pair<uint64_t, uint64_t>> reports;
    const auto record = [&reports](uint64_t total, uint64_t now, bool&) {
        reports.emplace_back(total, now);
    };
    ASSERT_EQ(client.download_file(url(server), m_dir.file("target.bin"), record), 0);
    ASSERT_FALSE(reports.empty());
    for (size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].first, 0u);
        if (i > 0) {
            // Two reports may carry the same count, so equality is allowed; the count must just
            // never fall.
            EXPECT_GE(reports[i].second, reports[i - 1].second);
        }
    }
    EXPECT_EQ(reports.back().second, body.size());
}

TEST_F(TransferClient, StalledTransferFailsInsteadOfHanging) {
    ScriptedHttpServer server([](const std::string&) { return std::string(); });
    transfer_limits limits;
    limits.low_speed_window = std::chrono::seconds(1);
    transfer_client client(limits);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(client.download_file(url(server), m_dir.file("target.bin"), nullptr), -1);
    // The bound is far above the one-second window, so a slow machine passes while a transfer that
    // ignores the window does not.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

TEST_F(TransferClient, AsyncTransfersReportTheirEndWithTheTag) {
    ScriptedHttpServer server([](const std::string&) { return httpResponse(200, "{\"ok\":1}"); });
    transfer_client client;
    std::promise<xfer_result> ended;
    std::string reply;
    // The reply is copied inside the handler, so the test never reads result.data after it
    // returns. The copy must come before set_value, which releases the waiting test to read it. A
    // second call would throw, as a promise takes one value.
    client.set_completion_handler([&](const xfer_result& result) {
        if (!result.is_download) reply.assign(result.data, result.size);
        ended.set_value(result);
    });
    // The address serves as the tag; the value is not read.
    int tag = 0;
    const std::string file = m_dir.file("upload.txt");
    VLTest::writeFile(file, "content");
    std::vector<http_mime_part> parts(2);
    parts[0].name = "sessionId";
    parts[0].data = "s";
    parts[1].name = "file";
    // For a file part, data holds the path, and the result later reports that path as file_path.
    parts[1].data = file;
    parts[1].file_name = "upload.txt";
    parts[1].is_file = true;
    parts[1].headers = {"X-Part: second"};
    client.upload_async(url(server, "/up"), parts, nullptr, &tag);
    const xfer_result result = ended.get_future().get();
    EXPECT_EQ(result.tag, &tag);
    EXPECT_FALSE(result.is_download);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.file_path, file);
    EXPECT_EQ(reply, "{\"ok\":1}");
    EXPECT_NE(server.requests().at(0).find("X-Part: second\r\n"), std::string::npos);
}

// A listener that keeps the first bytes a client sends, then hangs up.
class FirstBytes {
public:
    // The acceptor already listens on a free port when the thread starts, so port() is valid at
    // once and an early client waits in the backlog.
    FirstBytes()
        : m_acceptor(m_context, {boost::asio::ip::make_address("127.0.0.1"), 0}),
          m_thread([this] {
              boost::asio::ip::tcp::socket socket(m_context);
              m_acceptor.accept(socket);
              char data[64];
              boost::system::error_code error;
              // Takes whatever arrives first, up to 64 bytes. On an error the count is 0, so
              // bytes() still gets an empty string instead of waiting forever.
              const size_t count = socket.read_some(boost::asio::buffer(data), error);
              m_bytes.set_value(std::string(data, count));
          }) {}
    // The thread sits in accept until a client connects, so a test must make a connection before
    // this object ends.
    ~FirstBytes() { m_thread.join(); }
    std::string port() const { return std::to_string(m_acceptor.local_endpoint().port()); }
    // Can be called once per object, because a promise hands out its future a single time.
    std::string bytes() { return m_bytes.get_future().get(); }

private:
    boost::asio::io_context m_context;
    boost::asio::ip::tcp::acceptor m_acceptor;
    std::promise<std::string> m_bytes;
    // Declared last because the thread uses the members above as soon as it starts.
    std::thread m_thread;
};

TEST_F(TransferClient, RequestsGoThroughTheConfiguredProxyOnly) {
    auto& engine = VLIO::VelorinService::instance();
    ScriptedHttpServer httpProxy([](const std::string&) { return httpResponse(200, "proxied"); });
    auto record = std::make_shared<VLIO::ServerInfo>();
    record->set("127.0.0.1", httpProxy.port().c_str(), "http");
    engine.setServerInfo(record);
    transfer_client client;
    EXPECT_EQ(client.get_string("http://files.example:8080/x?a=1"), "proxied");
    // A proxied http request carries the whole URL in its request line, which shows that the
    // client did not contact the host itself.
    EXPECT_EQ(httpProxy.requests().at(0).rfind("GET http://files.example:8080/x?a=1 HTTP/1.1", 0),
              0u);

    FirstBytes socks;
    auto socksRecord = std::make_shared<VLIO::ServerInfo>();
    socksRecord->set("127.0.0.1", socks.port().c_str(), "socks5");
    engine.setServerInfo(socksRecord);
    EXPECT_EQ(client.get_string("http://files.example/x"), kTransferFailureText);
    // A SOCKS5 greeting begins with version byte 5. The listener then hangs up, hence the failure
    // text above.
    EXPECT_EQ(socks.bytes().substr(0, 1), "\x05");

    engine.resetServerInfo();
    ScriptedHttpServer direct([](const std::string&) { return httpResponse(200, "direct"); });
    // libcurl reads this variable by default. With no proxy configured the client must ignore it,
    // so the first proxy's request count stays at 1.
    setenv("http_proxy", ("http://127.0.0.1:" + httpProxy.port()).c_str(), 1);
    EXPECT_EQ(client.get_string(url(direct, "/y")), "direct");
    unsetenv("http_proxy");
    EXPECT_EQ(httpProxy.requests().size(), 1u);
}

TEST_F(TransferClient, TextRepliesCutAtANulAndAnUnreachableServerGivesTheFailureText) {
    VLTest::StandIn server;
    transfer_client client;
    const std::string base = "http://127.0.0.1:" + server.portText();
    EXPECT_EQ(client.get_string(base + "/nowhere"), "{\"state\":false}") << "404 body";
    // The explicit length keeps the NUL inside the body: 6 + 1 + 5 = 12 bytes. Without it the
    // string would already end at "before".
    server.overrideHttp("/Velorin/backpass/file", std::string("before\0after", 12));
    EXPECT_EQ(client.post_string(base + "/Velorin/backpass/file", "a=1"), "before");

    int port;
    {
        VLTest::StandIn gone;
        port = gone.port();
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(client.get_string("http://127.0.0.1:" + std::to_string(port) + "/x"),
              kTransferFailureText);
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("curl_easy_perform() failed: ", 0), 0u);
}

}  // namespace
