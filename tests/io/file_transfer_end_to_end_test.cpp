#include "cache/local_resource_cache.h"
#include "cache/resource_info.h"
#include "cache/resource_service.h"
#include "core/hub/channel_board.h"
#include "core/hub/data_hub.h"
#include "core/hub/topic.h"
#include "core/md5.h"
#include "io/velorin_file_interface.h"
#include "io/velorin_service.h"
#include "render/media/image_source.h"
#include "support/board_json.h"
#include "support/eventually.h"
#include "support/image_writer.h"
#include "support/recording_session.h"
#include "support/stand_in.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <png.h>

using nlohmann::json;
using VLTest::idText;

namespace {

// A shown page and the stand-in as the meeting's file server.
class FileServerRoundTrip : public VLTest::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        VLCache::ResourceService::instance().clear();
        auto& engine = VLIO::VelorinService::instance();
        engine.setSessionId(idText(9).c_str());
        const auto board = engine.getChannelBoard();
        board->setFileGroupId(VLCore::Guid(idText(8)));
        VLIO::ServerInfo file;
        file.set("127.0.0.1", m_server.portText().c_str(), "http");
        engine.setServer("file", file);
        board->createMainScreen(0, "PRIMARY", 640, 480, nullptr);
        auto* hub = VLCore::DataHub::instance();
        // The hub is a process-wide instance, so a topic that already exists is reused.
        if (!hub->getTopic()) hub->createTopic("room");
        hub->getTopic()->setPage(VLTest::numberedPage(1, 1));
    }
    // The service and the cache outlive the test, so the server entry is replaced by a blank one
    // here, while m_server, a member, still exists.
    void TearDown() override {
        VLIO::VelorinService::instance().setServer("file", VLIO::ServerInfo());
        VLCache::ResourceService::instance().clear();
        SessionFixture::TearDown();
    }

    VLTest::StandIn m_server;
};

}  // namespace

TEST_F(FileServerRoundTrip, InsertedPictureIsUploadedThenFetchedIntoAnEmptyCache) {
    VLTest::PngPicture picture;
    picture.width = 8;
    picture.height = 8;
    picture.colorType = PNG_COLOR_TYPE_RGB;
    // Three bytes per RGB pixel: 8 * 8 * 3 = 192 bytes, all 120.
    picture.rows.assign(8 * 8 * 3, 120);
    VLTest::TempDir chosen;
    const std::string path = chosen.file("holiday.png");
    VLTest::writePng(path, picture);
    // Hashes the encoded file, not the pixels; the upload and the downloaded copy are both held to
    // this value.
    const std::string md5 = VLCore::fileMd5(path);
    const std::string resourceId = idText(2);

    VLIO::VelorinFileInterface::insertLocalFile(resourceId.c_str(), "holiday.png", md5.c_str(),
                                                path.c_str(), 0, 0, 80, 80);
    // Waits for exactly three requests, and stops the test otherwise, because the checks below
    // index entries 0 to 2.
    ASSERT_TRUE(VLTest::eventually([&] { return m_server.fileRequests().size() == 3; }));
    const json requests = m_server.fileRequests();
    EXPECT_EQ(requests[0]["path"], "/FileServer/group/exist");
    EXPECT_EQ(requests[0]["query"], "name=holiday.png&md5=" + md5 + "&fileGroupId=" + idText(8) +
                                        "&sessionId=" + idText(9));
    EXPECT_EQ(requests[1]["path"], "/FileServer/file/upload");
    const json& parts = requests[1]["parts"];
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]["name"], "sessionId");
    EXPECT_EQ(parts[0]["value"], idText(9));
    EXPECT_EQ(parts[1]["name"], "file");
    EXPECT_EQ(parts[1]["filename"], "holiday.png");
    EXPECT_EQ(parts[1]["md5"], md5);
    EXPECT_EQ(requests[2]["path"], "/FileServer/group/addResource");
    const std::string form = requests[2]["form"];
    // rfind starting at position 0 can only match at the start, so this is a prefix check that
    // leaves the value of fileId open.
    EXPECT_EQ(form.rfind("sessionId=" + idText(9) + "&fileGroupId=" + idText(8) +
                             "&resourceId=" + resourceId + "&catalogId=0&resourceName=holiday.png"
                             "&fileId=",
                         0),
              0u)
        << form;

    // Another participant's view: the board names the resource, the cache is empty.
    VLCache::ResourceService::instance().clear();
    auto record =
        std::make_shared<VLCache::ResourceInfo>(resourceId, "holiday.png", "holiday.png", md5, false);
    // Makes sure the picture has to come from the server: with a cached copy there might be no
    // fourth request to inspect.
    ASSERT_FALSE(VLCache::LocalResourceCache::instance()->isCached(record));
    // bindResource is given only the id, so the record is registered first.
    VLCache::ResourceService::instance().addResource(record);
    auto source = std::make_shared<VLRender::Media::ImageSource>();
    ASSERT_TRUE(source->bindResource(record->getResourceId()));
    ASSERT_TRUE(VLTest::eventually(
        [&] { return source->getState() == VLRender::Media::BaseSource::kPresent; }));
    // Index 3 follows the three upload requests; at() throws if no download was recorded.
    const json download = m_server.fileRequests().at(3);
    EXPECT_EQ(download["path"], "/FileServer/resource/download");
    EXPECT_EQ(download["query"], "sessionId=" + idText(9) + "&resourceId=" + resourceId +
                                     "&fileGroupId=" + idText(8));
    EXPECT_EQ(VLCore::fileMd5(m_dir.file(md5 + ".png")), md5);
    // Present means the file has arrived; it takes load() to reach kReady.
    EXPECT_TRUE(source->load());
    EXPECT_EQ(source->getState(), VLRender::Media::BaseSource::kReady);
}
