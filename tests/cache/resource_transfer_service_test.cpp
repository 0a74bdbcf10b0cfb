/*
 * Runs transfers against local HTTP servers and checks what they leave behind. A test starts a
 * download, which goes on in the background, and polls until its end shows. The result is then
 * read from the requests the server saw, the reports a listener collected from the resource's
 * record, the calls made to the application, and the files in the cache folder. The engine, the
 * resource table and the recorded calls outlive a single test, so the fixture sets them up anew,
 * and tests that loop over cases use a fresh id for a case whose end they wait for.
 */
#include "cache/resource_transfer_service.h"

#include "cache/local_resource_cache.h"
#include "cache/resource_info.h"
#include "cache/resource_service.h"
#include "core/hub/channel_board.h"
#include "core/md5.h"
#include "io/velorin_service.h"
#include "support/app_notify_recorder.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"
#include "support/eventually.h"
#include "support/resource_recorder.h"
#include "support/scripted_http_server.h"
#include "support/stand_in.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <future>
#include <thread>

using VLCache::ResourceTransferService;
using VLTest::eventually;
using VLTest::httpResponse;
using VLTest::idText;

namespace {

const std::string kContent = "the picture's bytes";

bool exists(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0;
}

// Matches by prefix, so a caller can leave out trailing arguments: a call name with an id accepts
// any status, while adding ",404)" pins it. Calls pile up until SetUp clears them, so an id used
// twice in one test also matches its earlier call.
bool notified(const std::string& call) {
    for (const auto& line : VLTest::appNotifications())
        if (line.rfind(call, 0) == 0) return true;
    return false;
}

class ResourceTransfers : public VLTest::EngineFixture {
protected:
    // The ids 9 and 8 set here come back as sessionId and fileGroupId in the download address that
    // OneDownloadAtATimePerResource compares.
    void SetUp() override {
        EngineFixture::SetUp();
        VLTest::clearAppNotifications();
        auto& engine = VLIO::VelorinService::instance();
        engine.resetServerInfo();
        engine.setSessionId(idText(9).c_str());
        engine.getChannelBoard()->setFileGroupId(VLCore::Guid(idText(8)));
    }
    // Both services are singletons: without this the next test would start with the address of a
    // server that is gone and with the records of this one.
    void TearDown() override {
        VLIO::VelorinService::instance().setServer("file", VLIO::ServerInfo());
        VLCache::ResourceService::instance().clear();
    }

    static void useServer(const VLTest::ScriptedHttpServer& server) { usePort(server.port()); }
    static void usePort(const std::string& port) {
        VLIO::ServerInfo file;
        file.set("127.0.0.1", port.c_str(), "http");
        VLIO::VelorinService::instance().setServer("file", file);
    }

    // A record in the table with a recorder of its reports.
    std::shared_ptr<VLTest::ResourceRecorder> watch(int id) {
        // The record carries the hash of kContent even where a test downloads under another hash,
        // so the id is what ties it to the transfer.
        auto record = std::make_shared<VLCache::ResourceInfo>(idText(id), "a.png", "a.png",
                                                              VLCore::textMd5(kContent), false);
        auto recorder = std::make_shared<VLTest::ResourceRecorder>();
        // Listening starts before the record enters the table, so no report made through the table
        // can be missed.
        record->addListener(recorder);
        VLCache::ResourceService::instance().addResource(record);
        return recorder;
    }

    // Waits for either closing call. A successful download is announced by notify_transfer_error
    // too, as the 200 case of the shared download shows, so true means only that the transfer is
    // over; the tests read the outcome from the last report and the files. False means that
    // neither call came in time.
    static bool ended(int id) {
        return eventually([id] {
            return notified("notify_transfer_error(" + idText(id)) ||
                   notified("notify_transfer_failed(" + idText(id));
        });
    }
};

TEST_F(ResourceTransfers, OneDownloadAtATimePerResource) {
    // The handler blocks on this promise, which keeps the first download under way for as long as
    // the test needs. The future is shared because the handler waits once per request: after
    // set_value, later requests are answered at once.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    VLTest::ScriptedHttpServer server([released](const std::string&) {
        released.wait();
        return httpResponse(200, kContent, "image/png");
    });
    useServer(server);
    const std::string md5 = VLCore::textMd5(kContent);
    auto* service = ResourceTransferService::instance();
    service->downloadResource(md5, "a.png", idText(1));
    // The request must have reached the server before the second call, or that call would not be
    // certain to meet a download under way.
    ASSERT_TRUE(eventually([&] { return server.requests().size() == 1; }));
    service->downloadResource(md5, "a.png", idText(1));
    release.set_value();
    ASSERT_TRUE(ended(1));
    // Once the first download has ended the same resource may be fetched again. The expected total
    // is two requests: the held one and this one, with none for the call in between.
    service->downloadResource(md5, "a.png", idText(1));
    ASSERT_TRUE(eventually([&] { return server.requests().size() == 2; }));

    // Only the request line is compared, up to the first line break; the headers are left out.
    const std::string request = server.requests()[0];
    EXPECT_EQ(request.substr(0, request.find("\r\n")),
              "GET /FileServer/resource/download?sessionId=" + idText(9) +
                  "&resourceId=" + idText(1) + "&fileGroupId=" + idText(8) + " HTTP/1.1");
    EXPECT_TRUE(ended(1));
}

// Resources with the same content share one cache file: one download fills it, and every one
// of them ends as that download ends.
TEST_F(ResourceTransfers, ResourcesWithTheSameContentShareOneDownload) {
    const struct {
        int status;
        const char* lastReport;
        const char* hook;
        bool cached;
    } cases[] = {
        {200, "2,0,0,0", "notify_transfer_error(", true},
        {404, "5,0,0,0", "notify_transfer_failed(", false},
    };
    // Counts on across the cases: the first uses 31 and 32, the second 33 and 34. With repeated
    // ids, ended() would find the calls of the case before and return too early.
    int id = 30;
    for (const auto& c : cases) {
        std::promise<void> release;
        const std::shared_future<void> released = release.get_future().share();
        VLTest::ScriptedHttpServer server([released, &c](const std::string&) {
            released.wait();
            return httpResponse(c.status, kContent, "image/png");
        });
        useServer(server);
        const std::string md5 = VLCore::textMd5(kContent);
        const std::string cached = m_dir.file(md5 + ".png");
        // Both cases use the same hash and so the same file. Left in place, the file of the 200
        // case would make the 404 case look cached.
        std::remove(cached.c_str());
        const int first = ++id;
        const int second = ++id;
        const auto firstRecorder = watch(first);
        const auto secondRecorder = watch(second);
        ResourceTransferService::instance()->downloadResource(md5, "a.png", idText(first));
        ASSERT_TRUE(eventually([&] { return server.requests().size() == 1; }));
        // Same hash, other id, while the first answer is still held back: this one has to join the
        // running download instead of sending a request.
        ResourceTransferService::instance()->downloadResource(md5, "a.png", idText(second));
        release.set_value();
        ASSERT_TRUE(ended(first)) << c.status;
        ASSERT_TRUE(ended(second)) << c.status;

        EXPECT_EQ(server.requests().size(), 1u) << c.status;
        for (const auto& [resource, recorder] :
             {std::pair{first, firstRecorder}, std::pair{second, secondRecorder}}) {
            ASSERT_FALSE(recorder->reports().empty()) << c.status;
            EXPECT_EQ(recorder->reports().back(), c.lastReport) << c.status;
            EXPECT_TRUE(notified(c.hook + idText(resource))) << c.status;
        }
        EXPECT_EQ(exists(cached), c.cached) << c.status;
        if (c.cached) {
            EXPECT_EQ(VLCore::fileMd5(cached), md5);
            EXPECT_FALSE(exists(cached + ".incomplete"));
        }
    }
}

// The cache name is the hash as given plus the last extension of the resource's name:
// "report.final.docx" gives ".docx", and "photo" gives the bare hash. Data is collected under
// ".incomplete" and gets its final name only when its hash fits; after a mismatch or a failed
// rename the ".incomplete" file stays.
TEST_F(ResourceTransfers, FinishedFileIsCheckedRenamedAndReported) {
    VLTest::ScriptedHttpServer server(
        [](const std::string&) { return httpResponse(200, kContent, "image/png"); });
    useServer(server);
    // An upper-case hash must still pass the check against the content, and the file name keeps
    // the upper-case spelling.
    std::string upper = VLCore::textMd5(kContent);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // As long as a real MD5 text but not the hash of the content, so the download runs to its end
    // and fails only at the check.
    const std::string wrong(32, 'e');
    const struct {
        int id;
        std::string md5;
        const char* name;
        std::string kept;
        std::string gone;
        const char* lastReport;
    } cases[] = {
        {1, upper, "report.final.docx", upper + ".docx", upper + ".docx.incomplete", "2,0,0,0"},
        {2, VLCore::textMd5(kContent), "photo", VLCore::textMd5(kContent),
         VLCore::textMd5(kContent) + ".incomplete", "2,0,0,0"},
        {3, wrong, "b.png", wrong + ".png.incomplete", wrong + ".png", "5,0,0,0"},
        // The final name is taken by a folder: the rename fails.
        {4, VLCore::textMd5(kContent), "c.png", VLCore::textMd5(kContent) + ".png.incomplete",
         VLCore::textMd5(kContent) + ".png/x", "5,0,0,0"},
    };
    ::mkdir(m_dir.file(VLCore::textMd5(kContent) + ".png").c_str(), 0700);
    for (const auto& c : cases) {
        const auto recorder = watch(c.id);
        ResourceTransferService::instance()->downloadResource(c.md5, c.name, idText(c.id));
        ASSERT_TRUE(ended(c.id)) << c.name;
        EXPECT_TRUE(exists(m_dir.file(c.kept))) << c.name;
        EXPECT_FALSE(exists(m_dir.file(c.gone))) << c.name;
        ASSERT_FALSE(recorder->reports().empty());
        // The first report already carries 100, and the progress call ends in "19,19)", because
        // kContent is 19 bytes long. This holds for the failing cases too, since their data
        // arrives in full.
        EXPECT_EQ(recorder->reports().front(), "0,0,100,0") << c.name;
        EXPECT_EQ(recorder->reports().back(), c.lastReport) << c.name;
        EXPECT_TRUE(notified("notify_transfer_progress(" + idText(c.id) + "," +
                             std::to_string(kContent.size()) + "," +
                             std::to_string(kContent.size()) + ")"));
    }
}

TEST_F(ResourceTransfers, FailuresReportFiveAndTellTheApplication) {
    VLTest::ScriptedHttpServer server([](const std::string& request) {
        // The converted PDF is asked for under another path, which lets one server answer the two
        // downloads differently: a redirect to a local file for the PDF, 404 for the plain
        // resource.
        if (request.find("getOfficeOfPdf") != std::string::npos)
            return std::string(
                "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\n"
                "Content-Length: 0\r\n\r\n");
        return httpResponse(404, "<html>gone</html>", "text/html");
    });
    useServer(server);
    const std::string md5 = VLCore::textMd5(kContent);
    const auto missing = watch(1);
    ResourceTransferService::instance()->downloadResource(md5, "a.png", idText(1));
    ASSERT_TRUE(ended(1));
    EXPECT_EQ(missing->reports().back(), "5,0,0,0");
    EXPECT_TRUE(notified("notify_transfer_failed(" + idText(1) + ",404)"));

    const auto redirected = watch(2);
    ResourceTransferService::instance()->downloadConvertedPdf(md5, "doc.pdf", idText(2));
    ASSERT_TRUE(ended(2));
    EXPECT_EQ(redirected->reports().back(), "5,0,0,0");
    // One request for each download: neither failure is tried again.
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(ResourceTransfers, FileServerFaultsEndInTheirReports) {
    VLTest::StandIn server;
    usePort(server.portText());
    // The source lies in a folder of its own, apart from the cache folder whose files are
    // examined.
    VLTest::TempDir served;
    // With 300000 bytes a transfer can break off partway: the "drop" case leaves 150000 of them,
    // while "wrongBytes" delivers the full length and fails at the hash.
    const std::string content(300000, 'p');
    const std::string source = served.file("picture.png");
    VLTest::writeFile(source, content);
    const std::string md5 = VLCore::textMd5(content);
    const std::string cached = m_dir.file(md5 + ".png");
    const std::string partial = cached + ".incomplete";
    const struct {
        const char* fault;
        const char* lastReport;
        bool failedHook;
        // Bytes left in the ".incomplete" file; -1: no such file; -2: not examined.
        long partialSize;
        bool cached;
    } cases[] = {
        // A drop midway keeps what arrived.
        {"drop", "5,0,0,0", true, 150000, false}, {"wrongBytes", "5,0,0,0", false, 300000, false},
        {"500", "5,0,0,0", true, -2, false},      {"redirectFile", "5,0,0,0", true, -2, false},
        {"noLength", "2,0,0,0", false, -1, true}, {"", "2,0,0,0", false, -1, true},
    };
    int id = 20;
    for (const auto& c : cases) {
        ++id;
        // All cases share one hash, so both files of the case before must go; otherwise the sizes
        // and the existence checks below could describe an older transfer.
        std::remove(cached.c_str());
        std::remove(partial.c_str());
        server.serveFile(idText(id), source);
        server.fileFault("/FileServer/resource/download", c.fault);
        const auto recorder = watch(id);
        ResourceTransferService::instance()->downloadResource(md5, "picture.png", idText(id));
        ASSERT_TRUE(ended(id)) << c.fault;
        ASSERT_FALSE(recorder->reports().empty());
        EXPECT_EQ(recorder->reports().back(), c.lastReport) << c.fault;
        // The application is told 404 for a dropped connection, a 500 and a refused redirect
        // alike, whatever the server's own status was. Wrong bytes do not lead to that call.
        EXPECT_EQ(notified("notify_transfer_failed(" + idText(id) + ",404)"), c.failedHook)
            << c.fault;
        // Without a length there is no percentage to report.
        if (std::string(c.fault) == "noLength") {
            // The closing report is then the only one.
            EXPECT_EQ(recorder->reports().size(), 1u);
        }
        if (c.partialSize >= 0) {
            EXPECT_EQ(VLTest::readFile(partial).size(), static_cast<size_t>(c.partialSize))
                << c.fault;
        } else if (c.partialSize == -1) {
            EXPECT_FALSE(exists(partial)) << c.fault;
        }
        EXPECT_EQ(exists(cached), c.cached) << c.fault;
        if (c.cached) {
            EXPECT_EQ(VLCore::fileMd5(cached), md5);
        }
    }
}

// The hash becomes part of a file name and the id part of a request, so a hash or id with path
// parts in it, an empty hash and an empty picture address must all be turned down before anything
// is sent.
TEST_F(ResourceTransfers, HostileRecordsStartNothing) {
    VLTest::ScriptedHttpServer server(
        [](const std::string&) { return httpResponse(200, kContent, "image/png"); });
    useServer(server);
    auto* service = ResourceTransferService::instance();
    service->downloadResource("../../../../etc/passwd", "a.png", idText(1));
    service->downloadResource(VLCore::textMd5(kContent), "a.png", "../x");
    service->downloadConvertedPdf("", "doc.pdf", idText(2));
    ResourceTransferService::downloadImage(idText(3), "");
    // Nothing is meant to happen, so there is no event to poll for; the pause gives an unwanted
    // request time to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(server.requests().empty());
}

// The name is the MD5 of the whole address, query included, plus an extension. "face.png" keeps
// ".png"; "face.png?size=2" and "12345" both get ".jpg". These addresses are complete, so no file
// server is set in the engine.
TEST_F(ResourceTransfers, HeadPicturesAreNamedByTheirAddress) {
    VLTest::ScriptedHttpServer server([](const std::string& request) {
        if (request.rfind("GET /empty", 0) == 0) return httpResponse(200, "", "image/png");
        return httpResponse(200, kContent, "image/png");
    });
    const std::string base = "http://127.0.0.1:" + server.port();
    const struct {
        std::string url;
        std::string extension;
        bool stored;
    } cases[] = {
        {base + "/avatar/12345", ".jpg", true},
        {base + "/avatar/face.png", ".png", true},
        {base + "/avatar/face.png?size=2", ".jpg", true},
        {base + "/empty.png", ".png", false},
    };
    for (const auto& c : cases) {
        const std::string name = VLCore::textMd5(c.url) + c.extension;
        EXPECT_EQ(VLCache::LocalResourceCache::avatarFileName(c.url), name);
        ResourceTransferService::downloadImage(idText(4), c.url);
        const std::string path = m_dir.file(name);
        if (c.stored) {
            EXPECT_TRUE(eventually([&] { return exists(path); })) << c.url;
        } else {
            // Waits for the fourth request first, because before the download starts the missing
            // files would prove nothing. The count relies on the empty picture being the last of
            // four cases, each sending one request; a case added before it changes the number.
            EXPECT_TRUE(eventually([&] { return server.requests().size() == 4; }));
            EXPECT_TRUE(eventually([&] { return !exists(path + ".incomplete"); })) << c.url;
            EXPECT_FALSE(exists(path)) << c.url;
        }
    }
}

// Head pictures go by their address rather than by a resource with a hash, and a second call
// during the download must not send a second request either.
TEST_F(ResourceTransfers, AHeadPictureAskedForAgainWhileOnItsWayIsFetchedOnce) {
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    VLTest::ScriptedHttpServer server([released](const std::string&) {
        released.wait();
        return httpResponse(200, kContent, "image/png");
    });
    const std::string url = "http://127.0.0.1:" + server.port() + "/avatar/face.png";
    ResourceTransferService::downloadImage(idText(5), url);
    EXPECT_TRUE(eventually([&] { return server.requests().size() == 1; }));
    ResourceTransferService::downloadImage(idText(5), url);
    release.set_value();
    const std::string path = m_dir.file(VLCache::LocalResourceCache::avatarFileName(url));
    ASSERT_TRUE(eventually([&] { return exists(path); }));
    // The file appearing ends the first download only; a second request set off by the repeated
    // call could still arrive, so the count is taken after a pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(VLCore::fileMd5(path), VLCore::textMd5(kContent));
}

}  // namespace
