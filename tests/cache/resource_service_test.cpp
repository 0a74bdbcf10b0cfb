/*
 * Checks the service that keeps resource records by identifier and moves their files. Records
 * enter by being added, obtained from JSON or registered from a local file; conversion messages
 * and progress then find them by identifier and pass on to their listeners. A message that comes
 * before its record is kept until the record is obtained. Group copies and downloads run against
 * local test servers, and the downloads are followed from the request to the file in the cache
 * folder. Service, cache and engine are shared instances, so the fixtures reset what they touch.
 */
#include "cache/resource_service.h"
#include "cache/local_resource_cache.h"
#include "cache/resource_convert_info.h"
#include "cache/resource_info.h"
#include "cache/resource_listener.h"
#include "core/hub/channel_board.h"
#include "core/json_data.h"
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

using namespace VLCache;
using nlohmann::json;

namespace {

constexpr const char* kResourceMd5 = "0123456789abcdef0123456789abcdef";

class StatusListener final : public ResourceListener {
public:
    int onResourceStatus(int status, int, float, int) override {
        statuses.push_back(status);
        return 0;
    }
    std::vector<int> statuses;
};

class Resources : public ::testing::Test {
protected:
    void SetUp() override {
        // Records and kept messages live in the shared service, so those of an earlier test using
        // the same small identifiers would otherwise be found here.
        service().clear();
        LocalResourceCache::instance()->setCacheDir(m_dir.path());
    }
    void TearDown() override {
        service().clear();
        LocalResourceCache::instance()->setCacheDir("");
    }
    static ResourceService& service() { return ResourceService::instance(); }

    VLTest::TempDir m_dir;
};

}  // namespace

TEST_F(Resources, AddKeepsTheFirstObtainReplaces) {
    auto first =
        std::make_shared<ResourceInfo>(VLTest::idText(1), "a", "a.png", kResourceMd5, false);
    auto second =
        std::make_shared<ResourceInfo>(VLTest::idText(1), "b", "b.png", kResourceMd5, false);
    // Adding under an identifier already in use has no effect, so holders of the first record stay
    // in step with the service.
    service().addResource(first);
    service().addResource(second);
    EXPECT_EQ(service().findResource(VLCore::Guid(VLTest::idText(1))), first);

    const json object = VLTest::resourceJson(VLTest::idText(1), "Image", "c.png", kResourceMd5);
    // Obtaining builds a new record each time, even from identical JSON, and puts it in place of
    // the old one.
    const VLCore::Guid id = service().obtainResource(VLCore::JsonData(object));
    EXPECT_EQ(id.str(), VLTest::idText(1));
    const auto obtained = service().findResource(id);
    EXPECT_NE(obtained, first);
    EXPECT_EQ(obtained->getFileName(), "c.png");
    service().obtainResource(VLCore::JsonData(object));
    EXPECT_NE(service().findResource(id), obtained);
    // A replaced record lives on for whoever still holds its pointer, with its status unchanged,
    // but the service no longer returns it. Callers that need the current one must look it up
    // again.
    EXPECT_EQ(obtained->getStatus(), kStatusSuccess);

    EXPECT_EQ(service().findResource(VLCore::newGuid()), nullptr);
    // An identifier that is not text raises the JSON error to the caller.
    EXPECT_THROW(service().obtainResource(VLCore::JsonData(json{{"resourceId", 5}})),
                 json::type_error);
}

TEST_F(Resources, ObtainedRecordsOfCachedFilesAreLocal) {
    const json object = VLTest::resourceJson(VLTest::idText(2), "Image", "c.png", kResourceMd5);
    // These bytes do not hash to the name they are stored under, yet the record counts as cached:
    // the file's presence decides, not its digest.
    VLTest::writeFile(m_dir.path() + kResourceMd5 + ".png", "png");
    const VLCore::Guid id = service().obtainResource(VLCore::JsonData(object));
    // The cached file takes precedence over the status in the JSON, so the record starts as Local.
    EXPECT_EQ(service().findResource(id)->getStatus(), kStatusLocal);
    EXPECT_TRUE(service().isCached(id));
    EXPECT_EQ(service().getLocalPath(id), m_dir.path() + kResourceMd5 + ".png");
    // An unknown identifier gives an empty path and false, not an error.
    EXPECT_EQ(service().getLocalPath(VLCore::newGuid()), "");
    EXPECT_FALSE(service().isCached(VLCore::newGuid()));
}

TEST_F(Resources, ConversionMessages) {
    auto word =
        std::make_shared<ResourceInfo>(VLTest::idText(3), "w", "w.docx", kResourceMd5, false);
    auto listener = std::make_shared<StatusListener>();
    word->addListener(listener);
    service().addResource(word);

    // A null pdf counts as no conversion info, so the status text applies: Fail.
    service().onResourceConverted(
        R"({"resourceId":"00000000-0000-0000-0000-000000000003","resourceStatus":"Fail","pdf":null})");
    EXPECT_EQ(word->getStatus(), kStatusFail);
    // With a pdf present the conversion info decides and the outer Fail is passed over. The
    // listener hears one status for the whole message, which makes its list Fail, Success.
    service().onResourceConverted(
        R"({"resourceId":"00000000-0000-0000-0000-000000000003","resourceStatus":"Fail",)"
        R"("pdf":{"type":"PDF","name":"w.pdf","md5":"fedcba9876543210fedcba9876543210",)"
        R"("width":800,"height":600,"resourceStatus":"Success"}})");
    EXPECT_EQ(word->getStatus(), kStatusSuccess);
    EXPECT_EQ(word->getConvertedWidth(), 800);
    EXPECT_EQ(listener->statuses, (std::vector<int>{kStatusFail, kStatusSuccess}));

    // Unknown resources are ignored; malformed messages raise to the session, changing nothing.
    service().onResourceConverted(R"({"resourceId":"x","resourceStatus":"Fail"})");
    EXPECT_THROW(service().onResourceConverted("not json"), json::parse_error);
    EXPECT_THROW(service().onResourceConverted(R"({"resourceId":3})"), json::type_error);
    // The pdf lacks most of its members, so reading it throws before the record is touched: the
    // width stays 800 and the listener still has two entries.
    EXPECT_THROW(
        service().onResourceConverted(R"({"resourceId":"00000000-0000-0000-0000-000000000003",)"
                                      R"("resourceStatus":"Success","pdf":{"type":"PDF"}})"),
        json::type_error);
    EXPECT_EQ(word->getConvertedWidth(), 800);
    EXPECT_EQ(listener->statuses.size(), 2u);

    // Takes the identifier as text, unlike findResource, and reaches the listeners through the
    // record.
    service().updateProgress(VLTest::idText(3), kStatusDownloading, 0, 50.0f, 0);
    EXPECT_EQ(listener->statuses.back(), kStatusDownloading);
}

// A message the server sends when it files a resource may overtake the widget that names it (a
// file it already held is filed at once): the widget, read later, starts from what it said. Those
// kept for resources never named are bounded, the oldest going first.
TEST_F(Resources, AMessageBeforeTheWidgetIsKeptForIt) {
    // The record itself says Uploading, so any other status found on it later must come from a
    // kept message.
    const auto uploading = [](int id, const char* type) {
        json object = VLTest::resourceJson(VLTest::idText(id), type, "f", kResourceMd5);
        object["resourceStatus"] = "Uploading";
        return VLCore::JsonData(object);
    };
    // The rest holds the members after the identifier, without the closing brace, which is added
    // here.
    const auto said = [](int id, const std::string& rest) {
        return R"({"resourceId":")" + VLTest::idText(id) + R"(",)" + rest + "}";
    };
    // Each row sends its messages first and obtains resource 1 afterwards. Of two messages for one
    // resource the later counts, and a message for resource 2 must leave resource 1 at Uploading.
    const struct {
        const char* what;
        std::vector<std::string> messages;
        const char* type;
        int status;
        int convertedWidth;
    } rows[] = {
        {"uploaded", {said(1, R"("resourceStatus":"Success")")}, "Image", kStatusSuccess, 0},
        {"failed", {said(1, R"("resourceStatus":"Fail")")}, "Image", kStatusFail, 0},
        {"the later one holds",
         {said(1, R"("resourceStatus":"Fail")"), said(1, R"("resourceStatus":"Success")")},
         "Image",
         kStatusSuccess,
         0},
        {"converted",
         {said(1, R"("resourceStatus":"Success","pdf":{"type":"PDF","name":"w.pdf",)"
                  R"("md5":"fedcba9876543210fedcba9876543210","width":800,"height":600,)"
                  R"("resourceStatus":"Success"})")},
         "Word",
         kStatusSuccess,
         800},
        {"about another resource",
         {said(2, R"("resourceStatus":"Success")")},
         "Image",
         kStatusUploading,
         0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Without this, record 1 from the row before would still be known and take the message
        // directly, so nothing would be kept for the new record.
        service().clear();
        for (const auto& message : row.messages) service().onResourceConverted(message);
        const auto resource =
            service().findResource(service().obtainResource(uploading(1, row.type)));
        ASSERT_NE(resource, nullptr);
        EXPECT_EQ(resource->getStatus(), row.status);
        EXPECT_EQ(resource->getConvertedWidth(), row.convertedWidth);
        // Taken once: the widget read again starts from what it says itself.
        EXPECT_EQ(
            service().findResource(service().obtainResource(uploading(1, row.type)))->getStatus(),
            kStatusUploading);
    }

    service().clear();
    service().onResourceConverted(said(1, R"("resourceStatus":"Success")"));
    // Together with the message for resource 1 this is one more than the limit, so exactly one has
    // to go. Identifiers from 100 upwards keep clear of resource 1.
    for (size_t i = 0; i < ResourceService::kMaxEarlyNotices; ++i)
        service().onResourceConverted(
            said(static_cast<int>(100 + i), R"("resourceStatus":"Success")"));
    EXPECT_EQ(service().findResource(service().obtainResource(uploading(1, "Image")))->getStatus(),
              kStatusUploading)
        << "the oldest goes first";
    // Resource 100 was the second to arrive, so finding its message shows that no more than the
    // oldest was dropped.
    EXPECT_EQ(
        service().findResource(service().obtainResource(uploading(100, "Image")))->getStatus(),
        kStatusSuccess);
}

TEST_F(Resources, LocalFilesGetNewIdentifiers) {
    // The identifier does not depend on the path: registering one file twice gives two independent
    // records, each starting at Uploading.
    const VLCore::Guid a = service().registerLocalFile("/tmp/a.png");
    const VLCore::Guid b = service().registerLocalFile("/tmp/a.png");
    EXPECT_NE(a, b);
    EXPECT_EQ(service().findResource(a)->getStatus(), kStatusUploading);
    EXPECT_TRUE(service().removeResource(a));
    EXPECT_EQ(service().findResource(a), nullptr);
}

TEST_F(Resources, GroupCopyPostsResourceSessionAndGroupAndAnswersTheState) {
    auto& engine = VLIO::VelorinService::instance();
    engine.setSessionId(VLTest::idText(9).c_str());
    for (const bool state : {true, false}) {
        // Each round starts a server of its own, whose port can differ, so the engine's file
        // server is set again every time.
        VLTest::ScriptedHttpServer server([state](const std::string&) {
            return VLTest::httpResponse(
                200, std::string(R"({"state":)") + (state ? "true" : "false") + "}");
        });
        VLIO::ServerInfo file;
        file.set("127.0.0.1", server.port().c_str(), "http");
        engine.setServer("file", file);
        EXPECT_EQ(service().copyGroupResource(VLCore::Guid(VLTest::idText(1)),
                                              VLCore::Guid(VLTest::idText(2))),
                  state);
        // at() throws if no request arrived, so a copy that never reached the server cannot pass
        // unnoticed.
        const std::string request = server.requests().at(0);
        EXPECT_EQ(request.rfind("POST /FileServer/group/copy HTTP/1.1\r\n", 0), 0u);
        // The body starts four characters after the start of the blank line's \r\n\r\n. It is
        // compared as one text, so the order of the three fields counts too.
        EXPECT_EQ(request.substr(request.find("\r\n\r\n") + 4),
                  "resourceId=" + VLTest::idText(1) + "&sessionId=" + VLTest::idText(9) +
                      "&fileGroupId=" + VLTest::idText(2));
    }
    // Nothing is expected to listen on port 1, so the connection fails. The caller gets false, the
    // same answer as when the server refuses the copy.
    VLIO::ServerInfo closed;
    closed.set("127.0.0.1", "1", "http");
    engine.setServer("file", closed);
    EXPECT_FALSE(service().copyGroupResource(VLCore::Guid(VLTest::idText(1)),
                                             VLCore::Guid(VLTest::idText(2))));
    // The engine outlives this test, so the dead address must not stay behind for others.
    engine.setServer("file", VLIO::ServerInfo());
}

// Downloads go through the service bridge to the transfers, against the stand-in's file server.
class ResourceDownloads : public VLTest::EngineFixture {
protected:
    void SetUp() override {
        // The base prepares the engine before anything is set on it. Old notifications are then
        // cleared, as ended() would otherwise accept a line from an earlier transfer of the same
        // identifier.
        EngineFixture::SetUp();
        VLTest::clearAppNotifications();
        auto& engine = VLIO::VelorinService::instance();
        engine.setSessionId(VLTest::idText(9).c_str());
        engine.getChannelBoard()->setFileGroupId(VLCore::Guid(VLTest::idText(8)));
        VLTest::writeFile(m_served.file("picture"), m_picture);
        VLTest::writeFile(m_served.file("converted.pdf"), m_pdf);
        m_server.serveFile(VLTest::idText(7), m_served.file("picture"));
        // The PDF is served under the identifier of the office document it belongs to, not under
        // one of its own.
        m_server.serveFile(VLTest::idText(6), m_served.file("converted.pdf"), true);
        VLIO::ServerInfo file;
        file.set("127.0.0.1", m_server.portText().c_str(), "http");
        engine.setServer("file", file);
    }
    void TearDown() override {
        VLIO::VelorinService::instance().setServer("file", VLIO::ServerInfo());
        ResourceService::instance().clear();
    }

    // The method and path of every request the file server saw.
    std::vector<std::string> paths() {
        std::vector<std::string> result;
        for (const auto& request : m_server.fileRequests())
            result.push_back(request["method"].get<std::string>() + " " +
                             request["path"].get<std::string>());
        return result;
    }
    // Transfers finish in the background, so this polls the recorded notifications. In spite of
    // its name, notify_transfer_error also comes at the end of a successful transfer, so a true
    // result says that the transfer is over, not that it failed.
    static bool ended(const std::string& id) {
        return VLTest::eventually([&] {
            for (const auto& line : VLTest::appNotifications())
                if (line.rfind("notify_transfer_error(" + id, 0) == 0) return true;
            return false;
        });
    }

    const std::string m_picture = "picture bytes";
    const std::string m_pdf = "%PDF-1.4 converted";
    // Declared before the server and therefore destroyed after it, so the folder outlives the
    // server that reads from it.
    VLTest::TempDir m_served;
    VLTest::StandIn m_server;
};

TEST_F(ResourceDownloads, OnlyAResourceReadyOnTheServerIsFetchedIntoTheCache) {
    const std::string md5 = VLCore::textMd5(m_picture);
    auto picture = std::make_shared<ResourceInfo>(VLTest::idText(7), "a", "a.png", md5, false);
    auto recorder = std::make_shared<VLTest::ResourceRecorder>();
    picture->addListener(recorder);
    ResourceService::instance().addResource(picture);
    // A request in any of these four states must be dropped. Nothing is checked here; the list of
    // paths at the end would show an extra download for each one that went out.
    for (int status : {kStatusLocal, kStatusFail, kStatusUploading, kStatusAwaitingConversion}) {
        picture->setStatus(status);
        ResourceService::instance().requestDownload(picture);
    }
    picture->setStatus(kStatusSuccess);
    ResourceService::instance().requestDownload(picture);
    ASSERT_TRUE(ended(VLTest::idText(7)));
    // Report and file are read without further waiting, so both must be complete before the end
    // notification is sent.
    EXPECT_EQ(recorder->reports().back(), "2,0,0,0");
    EXPECT_EQ(VLTest::readFile(m_dir.file(md5 + ".png")), m_picture);

    // A converted office document fetches its PDF, stored under the PDF's MD5.
    const std::string pdfMd5 = VLCore::textMd5(m_pdf);
    auto word =
        std::make_shared<ResourceInfo>(VLTest::idText(6), "w", "w.docx", kResourceMd5, false);
    auto converted = std::make_shared<ResourceConvertInfo>();
    converted->name = "w.pdf";
    converted->md5 = pdfMd5;
    // Setting the conversion info also moves the status from awaiting conversion to Success, which
    // is what lets the request below through.
    word->setConvertInfo(converted);
    ResourceService::instance().addResource(word);
    ResourceService::instance().requestDownload(word);
    ASSERT_TRUE(ended(VLTest::idText(6)));
    EXPECT_EQ(word->getStatus(), kStatusLocal);
    EXPECT_EQ(VLTest::readFile(m_dir.file(pdfMd5 + ".pdf")), m_pdf);
    // The service's path uses the PDF's digest, not the kResourceMd5 the document was created
    // with.
    EXPECT_EQ(ResourceService::instance().getLocalPath(word->getResourceId()),
              m_dir.file(pdfMd5 + ".pdf"));

    // Two requests in all: one for the picture, in spite of five calls, and one for the PDF, which
    // has a path of its own on the server.
    EXPECT_EQ(paths(), (std::vector<std::string>{"GET /FileServer/resource/download",
                                                 "GET /FileServer/resource/getOfficeOfPdf"}));
}
