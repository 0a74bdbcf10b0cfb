#include "networking/http_request.h"
#include "networking/transfer_client.h"

#include "io/velorin_service.h"
#include "support/engine_fixture.h"
#include "support/scripted_http_server.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

using mardusk::whiteboard::networking::http_mime_part;
using mardusk::whiteboard::networking::kTransferFailureText;
using mardusk::whiteboard::networking::transfer_client;
using mardusk::whiteboard::networking::transfer_limits;
using velorin::mission::http_request;
using VLTest::ScriptedHttpServer;

namespace {

constexpr uint64_t kMiB = 1048576;
// A hostile server gives up on its own past these, so a client that never stops reading fails
// its bounds instead of hanging the run or exhausting the machine.
constexpr uint64_t kServerGivesUpAfterBytes = 256 * kMiB;
constexpr std::chrono::seconds kServerGivesUpAfterTime{60};

// Sends the head, then the piece over and over until the client goes or the server gives up.
void sendEndlessly(const ScriptedHttpServer::Send& send, const std::string& head,
                   const std::string& piece, std::chrono::milliseconds pause) {
    const auto started = std::chrono::steady_clock::now();
    uint64_t sent = head.size();
    if (!send(head)) return;
    while (sent < kServerGivesUpAfterBytes &&
           std::chrono::steady_clock::now() - started < kServerGivesUpAfterTime && send(piece)) {
        sent += piece.size();
        if (pause.count() > 0) std::this_thread::sleep_for(pause);
    }
}

ScriptedHttpServer::Writer endlessChunked() {
    return [](const std::string&, const ScriptedHttpServer::Send& send) {
        sendEndlessly(send, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
                      "10000\r\n" + std::string(0x10000, 'c') + "\r\n", {});
    };
}

ScriptedHttpServer::Writer endlessUnsized() {
    return [](const std::string&, const ScriptedHttpServer::Send& send) {
        sendEndlessly(send, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n",
                      std::string(0x10000, 'u'), {});
    };
}

// Fast enough for the low-speed rule, but it never ends.
ScriptedHttpServer::Writer dribbling() {
    return [](const std::string&, const ScriptedHttpServer::Send& send) {
        sendEndlessly(send, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
                      "800\r\n" + std::string(0x800, 'd') + "\r\n", std::chrono::milliseconds(100));
    };
}

// A reply that ends: the declared length need not be the body's.
ScriptedHttpServer::Writer sized(uint64_t declared, const std::string& body) {
    return [declared, body](const std::string&, const ScriptedHttpServer::Send& send) {
        send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
             std::to_string(declared) + "\r\nConnection: close\r\n\r\n" + body);
    };
}

enum class Request { get_string, post_string, upload, download, form };

struct HostileCase {
    const char* name;
    Request request;
    ScriptedHttpServer::Writer (*server)();
    // For downloads: the size the caller expects (0 unknown) and the configured limit.
    uint64_t expectedSize;
    const char* downloadLimitSetting;
    // The bounds: the time the request took, and the bytes the server got out before the client
    // gave up, everything the client could hold or write (0: the reply ends by itself).
    std::chrono::milliseconds maxTime;
    uint64_t maxBytesSent;
};

std::ostream& operator<<(std::ostream& out, const HostileCase& c) {
    return out << c.name;
}

bool exists(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0;
}

class HostileReply : public VLTest::EngineFixture, public testing::WithParamInterface<HostileCase> {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        VLIO::VelorinService::instance().resetServerInfo();
    }
    void TearDown() override { VLIO::VelorinService::instance().setConfig("MaxDownloadBytes", ""); }

    // Sends the case's request and tells whether it failed, as every hostile reply must.
    bool requestFails(const std::string& port) {
        const HostileCase& c = GetParam();
        const std::string url = "http://127.0.0.1:" + port + "/x";
        transfer_limits limits;
        // The time an upload's reply gets, short to keep the run brief; text requests keep
        // theirs, so that only the body's limit can end an endless reply in time.
        if (c.request == Request::upload) limits.total = std::chrono::seconds(2);
        transfer_client client(limits);
        switch (c.request) {
            case Request::get_string:
                return client.get_string(url) == kTransferFailureText;
            case Request::post_string:
                return client.post_string(url, "a=1") == kTransferFailureText;
            case Request::upload: {
                std::vector<http_mime_part> parts(1);
                parts[0].name = "file";
                parts[0].data = m_dir.file("upload.txt");
                parts[0].file_name = "upload.txt";
                parts[0].is_file = true;
                VLTest::writeFile(parts[0].data, "content");
                std::string reply;
                const bool failed = client.upload(url, parts, nullptr, reply) == -1;
                EXPECT_LE(reply.size(), limits.reply_bytes);
                return failed;
            }
            case Request::download: {
                VLIO::VelorinService::instance().setConfig("MaxDownloadBytes",
                                                           c.downloadLimitSetting);
                const std::string target = m_dir.file("resource.png.incomplete");
                const bool failed =
                    client.download_file(url, target, nullptr, c.expectedSize) == -1;
                EXPECT_FALSE(exists(target)) << "bytes past the bounds are kept";
                return failed;
            }
            case Request::form: {
                http_request request(0);
                request.set_url({"http", "127.0.0.1", port, "/x"});
                return !request.send().ok;
            }
        }
        return false;
    }
};

TEST_P(HostileReply, FailsWithinItsTimeAndBytes) {
    const HostileCase& c = GetParam();
    ScriptedHttpServer server(c.server());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(requestFails(server.port()));
    EXPECT_LT(std::chrono::steady_clock::now() - started, c.maxTime);
    if (c.maxBytesSent > 0) EXPECT_LT(server.bytesSent(), c.maxBytesSent);
}

ScriptedHttpServer::Writer json9MiB() {
    const std::string prefix = R"({"state":true,"result":")";
    const std::string body = prefix + std::string(9 * kMiB - prefix.size() - 2, 'j') + "\"}";
    return sized(body.size(), body);
}
// The declared part is a whole reply: only the surplus is wrong.
ScriptedHttpServer::Writer declaresAReplySendsMore() {
    const std::string reply = R"({"state":true})";
    return sized(reply.size(), reply + std::string(kMiB, 'l'));
}
ScriptedHttpServer::Writer declares1MiBSends5() {
    return sized(kMiB, "short");
}

using std::chrono::milliseconds;
// A text request or a download that a reply's body or length ends, not the client's total time
// (30 s): half of that separates the two on any machine; how soon it ends is not this test's.
constexpr milliseconds kBeforeTheTotal = transfer_limits{}.total / 2;
INSTANTIATE_TEST_SUITE_P(
    , HostileReply,
    testing::Values(
        HostileCase{"get_endless_chunked", Request::get_string, endlessChunked, 0, "",
                    kBeforeTheTotal, 127 * kMiB},
        HostileCase{"get_endless_unsized", Request::get_string, endlessUnsized, 0, "",
                    kBeforeTheTotal, 125 * kMiB},
        HostileCase{"post_json_9MiB", Request::post_string, json9MiB, 0, "", kBeforeTheTotal, 0},
        HostileCase{"get_longer_than_declared", Request::get_string, declaresAReplySendsMore, 0, "",
                    kBeforeTheTotal, 0},
        HostileCase{"get_shorter_than_declared", Request::get_string, declares1MiBSends5, 0, "",
                    kBeforeTheTotal, 0},
        HostileCase{"upload_endless_reply", Request::upload, endlessChunked, 0, "",
                    milliseconds(8580), 126 * kMiB},
        HostileCase{"upload_dribbling_reply", Request::upload, dribbling, 0, "",
                    milliseconds(20410), 1 * kMiB},
        HostileCase{"download_endless_past_setting", Request::download, endlessUnsized, 0,
                    "16777216", kBeforeTheTotal, 208 * kMiB},
        HostileCase{"download_endless_past_expected", Request::download, endlessChunked, kMiB, "",
                    kBeforeTheTotal, 52 * kMiB},
        HostileCase{"download_declared_past_expected", Request::download, json9MiB, kMiB, "",
                    kBeforeTheTotal, 0},
        HostileCase{"download_longer_than_declared", Request::download, declaresAReplySendsMore, 0,
                    "", kBeforeTheTotal, 0},
        HostileCase{"form_endless_chunked", Request::form, endlessChunked, 0, "",
                    milliseconds(26940), 126 * kMiB},
        HostileCase{"form_endless_unsized", Request::form, endlessUnsized, 0, "",
                    milliseconds(20840), 125 * kMiB},
        HostileCase{"form_json_9MiB", Request::form, json9MiB, 0, "", kBeforeTheTotal, 0},
        HostileCase{"form_longer_than_declared", Request::form, declaresAReplySendsMore, 0, "",
                    kBeforeTheTotal, 0},
        HostileCase{"form_shorter_than_declared", Request::form, declares1MiBSends5, 0, "",
                    kBeforeTheTotal, 0}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

}  // namespace
