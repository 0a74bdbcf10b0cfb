/*
 * Runs resource_sync_mission against a scripted local HTTP server and checks the requests it sends
 * and the step it ends on. A sync asks whether the file group already has the file, uploads it if
 * the reply names no file, and adds the resource with the file id found or returned. The step
 * stays at the call that failed, or reaches kDone. Mission and server meet in the VelorinService
 * singleton, which holds the session id and the file server's address, so the server has to be set
 * up before the mission executes.
 */
#include "mission/resource_sync_mission.h"

#include "cache/resource_info.h"
#include "cache/resource_service.h"
#include "core/hub/channel_board.h"
#include "core/hub/data_hub.h"
#include "io/velorin_service.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"
#include "support/resource_recorder.h"
#include "support/scripted_http_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

using velorin::mission::resource_sync_mission;
using VLTest::httpResponse;
using VLTest::idText;

namespace {

constexpr const char* kMd5 = "0123456789abcdef0123456789abcdef";

// The file server's three group calls, each answered with the body set for its path.
class FileGroupServer {
public:
    // The handler looks into m_bodies at each request, so answers may be set after the server is
    // up. It matches by prefix because the query string follows the path; a path with no body set
    // gets a 404.
    FileGroupServer()
        : m_server([this](const std::string& request) {
              const std::string path = request.substr(request.find(' ') + 1);
              for (const auto& [prefix, body] : m_bodies)
                  if (path.rfind(prefix, 0) == 0) return httpResponse(200, body);
              return httpResponse(404, "<html>not found</html>", "text/html");
          }) {
        VLIO::ServerInfo file;
        file.set("127.0.0.1", m_server.port().c_str(), "http");
        VLIO::VelorinService::instance().setServer("file", file);
    }
    // Puts an empty ServerInfo back, because the service is a singleton and outlives this server
    // and its port.
    ~FileGroupServer() { VLIO::VelorinService::instance().setServer("file", VLIO::ServerInfo()); }

    void answer(const std::string& path, const std::string& body) { m_bodies[path] = body; }
    std::vector<std::string> requests() const { return m_server.requests(); }
    // "METHOD path" of each request, in order.
    std::vector<std::string> calls() const {
        std::vector<std::string> lines;
        for (const std::string& request : requests()) {
            // The path ends at the query or, when there is none, at the space before HTTP/1.1, so
            // "GET /FileServer/group/exist?name=a.png" is cut to "GET /FileServer/group/exist".
            const size_t pathEnd = request.find_first_of("? ", request.find(' ') + 1);
            lines.push_back(request.substr(0, pathEnd));
        }
        return lines;
    }

private:
    // Declared before m_server so that it is destroyed after it: the server's handler reads this
    // map.
    std::map<std::string, std::string> m_bodies;
    VLTest::ScriptedHttpServer m_server;
};

std::string bodyOf(const std::string& request) {
    // Skips the four characters that end the headers; the request must contain them.
    return request.substr(request.find("\r\n\r\n") + 4);
}

class ResourceSync : public VLTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        VLIO::VelorinService::instance().resetServerInfo();
        VLIO::VelorinService::instance().setSessionId(idText(9).c_str());
        m_file = m_dir.file("a.png");
        VLTest::writeFile(m_file, "png bytes");
    }

    // Distinct ids tell the fields apart in the requests: 1 is the resource, 2 the file group and,
    // from SetUp, 9 the session. The replies use 5 for a file found in the group and 6 for one
    // just uploaded.
    std::shared_ptr<resource_sync_mission> mission(int mode = 1) const {
        auto made = std::make_shared<resource_sync_mission>(mode);
        made->set_md5(kMd5);
        made->set_local_path(m_file);
        made->set_resource_id(VLCore::Guid(idText(1)));
        made->set_file_group_id(VLCore::Guid(idText(2)));
        return made;
    }

    std::string m_file;
};

TEST_F(ResourceSync, KnownFileIsAddedWithoutUploadFieldsInOrder) {
    FileGroupServer server;
    server.answer("/FileServer/group/exist", R"({"state":true,"result":")" + idText(5) + R"("})");
    server.answer("/FileServer/group/addResource", R"({"state":true})");
    auto sync = mission();
    sync->execute();

    EXPECT_EQ(sync->step(), resource_sync_mission::kDone);
    ASSERT_EQ(server.calls(), (std::vector<std::string>{"GET /FileServer/group/exist",
                                                        "POST /FileServer/group/addResource"}));
    const auto requests = server.requests();
    EXPECT_EQ(requests[0].substr(0, requests[0].find("\r\n")),
              "GET /FileServer/group/exist?name=a.png&md5=" + std::string(kMd5) +
                  "&fileGroupId=" + idText(2) + "&sessionId=" + idText(9) + " HTTP/1.1");
    EXPECT_EQ(bodyOf(requests[1]), "sessionId=" + idText(9) + "&fileGroupId=" + idText(2) +
                                       "&resourceId=" + idText(1) +
                                       "&catalogId=0&resourceName=a.png&fileId=" + idText(5));
}

TEST_F(ResourceSync, UnknownFileIsUploadedAndItsFileIdAdded) {
    auto record = std::make_shared<VLCache::ResourceInfo>(idText(1), "a.png", m_file, kMd5, true);
    auto recorder = std::make_shared<VLTest::ResourceRecorder>();
    record->addListener(recorder);
    // Upload progress goes to the record registered under the mission's resource id, so it has to
    // be in the service before the mission executes.
    VLCache::ResourceService::instance().addResource(record);

    FileGroupServer server;
    server.answer("/FileServer/group/exist", R"({"state":true,"result":""})");
    server.answer("/FileServer/file/upload",
                  R"({"state":true,"result":{"fileId":")" + idText(6) + R"("}})");
    server.answer("/FileServer/group/addResource", R"({"state":true})");
    auto sync = mission();
    sync->execute();
    // Removed before the assertions: a failed ASSERT leaves the test at once, and the record would
    // stay in the singleton for later tests.
    VLCache::ResourceService::instance().removeResource(VLCore::Guid(idText(1)));

    EXPECT_EQ(sync->step(), resource_sync_mission::kDone);
    ASSERT_EQ(server.calls(), (std::vector<std::string>{"GET /FileServer/group/exist",
                                                        "POST /FileServer/file/upload",
                                                        "POST /FileServer/group/addResource"}));
    const std::string upload = server.requests()[1];
    const size_t sessionPart = upload.find("Content-Disposition: form-data; name=\"sessionId\"");
    const size_t filePart =
        upload.find("Content-Disposition: form-data; name=\"file\"; filename=\"a.png\"");
    ASSERT_NE(sessionPart, std::string::npos);
    ASSERT_NE(filePart, std::string::npos);
    EXPECT_LT(sessionPart, filePart);
    EXPECT_NE(upload.find(idText(9), sessionPart), std::string::npos);
    EXPECT_NE(upload.find("png bytes", filePart), std::string::npos);
    EXPECT_NE(bodyOf(server.requests()[2]).find("&fileId=" + idText(6)), std::string::npos);
    ASSERT_FALSE(recorder->reports().empty());
    EXPECT_EQ(recorder->reports().back(), "1,0,100,0");
}

// The existence check's "state" does not decide: a reply naming the group's file skips the
// upload, any other reply leads to it.
TEST_F(ResourceSync, ExistenceCheckStateDoesNotStopTheSync) {
    const std::string uploaded = R"({"state":true,"result":{"fileId":")" + idText(6) + R"("}})";
    // A missing result and a null one count like an empty one: none names a file, so the file is
    // uploaded and id 6 is added. The last row names id 5, which is added without an upload.
    const struct {
        std::string exist;
        bool uploads;
        std::string fileId;
    } cases[] = {
        {R"({"state":false,"result":""})", true, idText(6)},
        {R"({"state":false})", true, idText(6)},
        {R"({"state":false,"result":null})", true, idText(6)},
        {R"({"state":false,"result":")" + idText(5) + R"("})", false, idText(5)},
    };
    for (const auto& c : cases) {
        FileGroupServer server;
        server.answer("/FileServer/group/exist", c.exist);
        server.answer("/FileServer/file/upload", uploaded);
        server.answer("/FileServer/group/addResource", R"({"state":true})");
        auto sync = mission();
        sync->execute();

        EXPECT_EQ(sync->step(), resource_sync_mission::kDone) << c.exist;
        std::vector<std::string> expected{"GET /FileServer/group/exist"};
        if (c.uploads) expected.push_back("POST /FileServer/file/upload");
        expected.push_back("POST /FileServer/group/addResource");
        EXPECT_EQ(server.calls(), expected) << c.exist;
        EXPECT_NE(bodyOf(server.requests().back()).find("&fileId=" + c.fileId), std::string::npos)
            << c.exist;
    }
}

TEST_F(ResourceSync, UploadProgressIsAPercentageOnceTheTotalIsKnown) {
    auto record = std::make_shared<VLCache::ResourceInfo>(idText(1), "a.png", m_file, kMd5, true);
    auto recorder = std::make_shared<VLTest::ResourceRecorder>();
    record->addListener(recorder);
    VLCache::ResourceService::instance().addResource(record);
    // The total comes before the amount done. A total of 0 gives no percentage and so no report;
    // 50 of 200 gives 25, the third number in the one report expected.
    resource_sync_mission::report_upload_progress(idText(1), 0, 10);
    resource_sync_mission::report_upload_progress(idText(1), 200, 50);
    VLCache::ResourceService::instance().removeResource(VLCore::Guid(idText(1)));
    EXPECT_EQ(recorder->reports(), (std::vector<std::string>{"1,0,25,0"}));
}

TEST_F(ResourceSync, FailedStepStopsTheRunAndIsCounted) {
    const std::string exists = R"({"state":true,"result":""})";
    const std::string uploaded = R"({"state":true,"result":{"fileId":")" + idText(6) + R"("}})";
    // The failed step is 0 for the existence check, 1 for the upload and 2 for adding the
    // resource. An upload reply needs a true state and a result object whose fileId is a valid id,
    // so "x", a bare array and "bad" all stop the run there. Those rows leave the add body empty
    // because the run never gets that far.
    const struct {
        const char* exist;
        std::string upload;
        const char* add;
        int failedStep;
    } cases[] = {
        {"not json", uploaded, R"({"state":true})", 0},
        {R"({"state":true,"result":""})", R"({"state":false,"message":"full"})", "", 1},
        {R"({"state":true,"result":""})", R"({"state":true,"result":"x"})", "", 1},
        {R"({"state":true,"result":""})", "[1,2]", "", 1},
        {R"({"state":true,"result":""})", R"({"state":true,"result":{"fileId":"bad"}})", "", 1},
        {R"({"state":true,"result":""})", uploaded, R"({"state":false})", 2},
    };
    for (const auto& c : cases) {
        FileGroupServer server;
        server.answer("/FileServer/group/exist", c.exist);
        server.answer("/FileServer/file/upload", c.upload);
        server.answer("/FileServer/group/addResource", c.add);
        auto sync = mission();
        sync->execute();
        EXPECT_EQ(sync->attempts(), 1) << c.exist << " " << c.upload;
        EXPECT_EQ(sync->step(), c.failedStep) << c.exist << " " << c.upload;
    }
    EXPECT_TRUE(logged("resource sync of " + idText(1) + " failed at step 2"));

    FileGroupServer server;
    auto missing = mission();
    // This file was never written, yet the existence check still passes, since it sends no file
    // contents; the run ends at the upload.
    missing->set_local_path(m_dir.file("gone.png"));
    server.answer("/FileServer/group/exist", exists);
    missing->execute();
    EXPECT_EQ(missing->step(), resource_sync_mission::kUpload);
}

TEST_F(ResourceSync, DataHubQueuesTheMissionWithTheBoardsFileGroup) {
    FileGroupServer server;
    server.answer("/FileServer/group/exist", R"({"state":true,"result":")" + idText(5) + R"("})");
    server.answer("/FileServer/group/addResource", R"({"state":true})");
    auto& engine = VLIO::VelorinService::instance();
    // The call below is given no file group: it comes from the board, so both requests must carry
    // 7 and not the 2 that mission() sets.
    engine.getChannelBoard()->setFileGroupId(VLCore::Guid(idText(7)));
    engine.getDataHub()->syncResource(m_file, kMd5, VLCore::Guid(idText(1)));
    // The mission runs in the background, so the test polls for its two requests, giving up after
    // 2000 waits of 10 ms, about 20 seconds.
    for (int i = 0; i < 2000 && server.requests().size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_NE(server.requests()[0].find("&fileGroupId=" + idText(7) + "&"), std::string::npos);
    EXPECT_NE(
        bodyOf(server.requests()[1]).find("fileGroupId=" + idText(7) + "&resourceId=" + idText(1)),
        std::string::npos);
}

TEST_F(ResourceSync, OnlyTheUploadModeDoesAnything) {
    FileGroupServer server;
    // Mode 2 ends before a request is sent and before an attempt is counted; the other tests use
    // the default mode 1.
    auto sync = mission(2);
    sync->execute();
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(sync->attempts(), 0);
}

}  // namespace
