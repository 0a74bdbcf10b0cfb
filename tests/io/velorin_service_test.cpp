#include "io/velorin_service.h"

#include "cache/local_resource_cache.h"
#include "cache/resource_info.h"
#include "cache/resource_service.h"
#include "core/config_pool.h"
#include "core/datamodel/document_info.h"
#include "core/hub/data_hub.h"
#include "mission/base_mission.h"
#include "mission/mission_pool.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using VLIO::VelorinService;

class VelorinServiceTest : public VLTest::EngineFixture {};

TEST_F(VelorinServiceTest, ConfigurationValuesAreExactKeys) {
    auto& service = VelorinService::instance();
    EXPECT_EQ(service.getConfig("FontPathNeverSet"), "");
    EXPECT_EQ(service.getConfig("FontPathNeverSet"), "");
    service.setConfig("Sample", "one");
    service.setConfig("Sample", "two");
    service.setConfig("sample", "lower");
    EXPECT_EQ(service.getConfig("Sample"), "two");
    EXPECT_EQ(service.getConfig("sample"), "lower");
}

TEST_F(VelorinServiceTest, InitBuildsTheLoggers) {
    auto& service = VelorinService::instance();
    EXPECT_TRUE(service.isInitialized());
    ASSERT_TRUE(service.getLogService());
    EXPECT_EQ(service.getRenderLogger(), service.getLogService()->getLogger("default"));
}

TEST_F(VelorinServiceTest, SenderAndSessionIdAreParsedAndTheSessionIdIsMasked) {
    auto& service = VelorinService::instance();
    service.setSender("0123456789abcdef0123456789abcdef");
    EXPECT_EQ(service.getSender().str(), "01234567-89ab-cdef-0123-456789abcdef");
    EXPECT_TRUE(
        logged("send sender:0123456789abcdef0123456789abcdef ===> "
               "01234567-89ab-cdef-0123-456789abcdef\r\n"));

    service.setSender("not an id");
    EXPECT_FALSE(service.getSender().isValid());
    EXPECT_TRUE(logged("send sender:not an id ===> 00000000-0000-0000-0000-000000000000"));

    service.setSessionId("fedcba98-7654-3210-fedc-ba9876543210");
    EXPECT_EQ(service.getSessionId().str(), "fedcba98-7654-3210-fedc-ba9876543210");
    EXPECT_TRUE(logged("send sessionId:********************************3210 ===> "));
    EXPECT_FALSE(logged("fedcba98"));
}

TEST(VelorinServiceInit, FailsWithoutLogConfiguration) {
    auto& service = VelorinService::instance();
    service.setConfig("LogService", "/nonexistent/logService.json");
    EXPECT_FALSE(service.init());
}

namespace {

// Reads the engine's process-wide tables on a hub worker for as long as its pool runs, and once
// more after the pool was told to stop, as a worker finishing its last job at exit would.
class TableReadingMission : public velorin::mission::base_mission {
public:
    TableReadingMission(velorin::mission::mission_pool* pool, VLCore::Guid resourceId)
        : m_pool(pool), m_resourceId(resourceId) {}

    void execute() override {
        while (m_pool->is_running()) readTables();
        readTables();
    }

private:
    void readTables() {
        VLCache::ResourceService::instance().findResource(m_resourceId);
        VLCore::DocumentInfo::instance().getPages();
        VLCache::LocalResourceCache::instance()->getCacheDir();
        VLCore::ConfigPool::instance().get("RemoteInputChain");
    }

    velorin::mission::mission_pool* m_pool;
    VLCore::Guid m_resourceId;
};

// The root service is the first engine object a process asks for. Puts work on a hub worker that
// reads the tables, then exits.
[[noreturn]] void exitWhileAWorkerReadsTheTables() {
    auto& service = VelorinService::instance();
    VLTest::TempDir dir;
    if (!VLTest::initEngine(dir, R"({"default":{"DebugLevel":3,"OutPut":[]}})")) std::exit(2);
    const VLCore::Guid resourceId = VLCore::newGuid();
    VLCache::ResourceService::instance().addResource(std::make_shared<VLCache::ResourceInfo>(
        resourceId.str(), "a.png", dir.file("a.png"), "", true));
    nlohmann::json document = {
        {"pageSummariesVOList",
         {{{"pageNo", 1}, {"pageId", resourceId.str()}, {"documentId", "d"}, {"title", "t"}}}},
        {"fileGroupId", resourceId.str()},
        {"width", 1600},
        {"height", 900}};
    VLCore::DocumentInfo::instance().load(document);
    const auto pool = service.getDataHub()->getMissionPool();
    pool->post(std::make_shared<TableReadingMission>(pool.get(), resourceId));
    std::filesystem::remove_all(dir.path());
    std::exit(0);
}

}  // namespace

// At exit the root service stops the hub's workers, which must still find the tables they read.
TEST(VelorinServiceLifetime, TheHubsWorkersStopBeforeTheTablesTheyReadGo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitWhileAWorkerReadsTheTables(), testing::ExitedWithCode(0), "");
}
