/*
 * Tests the root service from configuration and start-up to shutdown. The fixture-based tests work
 * on the service once it is initialised: settings, ids, servers, proxy, screens and the board. The
 * lifetime tests run in a child process, because they check the order in which process-wide
 * objects are destroyed at exit; their result is the child's exit code.
 */
#include "io/velorin_service.h"

#include "cache/local_resource_cache.h"
#include "cache/resource_info.h"
#include "cache/resource_service.h"
#include "core/command/base_command.h"
#include "core/config_pool.h"
#include "core/datamodel/document_info.h"
#include "core/hub/channel_board.h"
#include "core/hub/data_hub.h"
#include "io/velorin_initialize_interface.h"
#include "mission/base_mission.h"
#include "mission/mission_pool.h"
#include "render/scene/main_screen.h"
#include "session/session.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

using VLIO::VelorinService;

class VelorinServiceTest : public VLTest::EngineFixture {};

TEST_F(VelorinServiceTest, ConfigurationValuesAreExactKeys) {
    auto& service = VelorinService::instance();
    // Read twice, so that a lookup which stored something under the missing key would show in the
    // second.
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

// A sender of 32 hex digits without dashes is normalised to the dashed form. Text that isn't an id
// leaves an invalid, all-zero sender instead of the previous one.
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
    // The first group of the id must not appear in the log, neither as given nor after the arrow;
    // the line above shows only the last four characters, 3210.
    EXPECT_FALSE(logged("fedcba98"));
}

// Plain TEST, so no fixture starts the engine here; init has to report the missing logger file by
// returning false.
TEST(VelorinServiceInit, FailsWithoutLogConfiguration) {
    auto& service = VelorinService::instance();
    service.setConfig("LogService", "/nonexistent/logService.json");
    EXPECT_FALSE(service.init());
}

TEST_F(VelorinServiceTest, InitLogsItsStepsInOrder) {
    auto& service = VelorinService::instance();
    // Starts after the fixture's own set-up, so only the messages of the init call below are
    // collected.
    VLTest::QtMessageRecorder messages;
    ASSERT_TRUE(service.init());
    std::vector<std::string> steps;
    for (const auto& line : messages.messages()) {
        for (const char* step : {"DataHub init Success", "VelorinService initial  _session "}) {
            // Cuts off whatever prefix precedes the step but keeps the tail, so extra text after a
            // step would fail the comparison.
            if (line.find(step) != std::string::npos) steps.push_back(line.substr(line.find(step)));
        }
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"DataHub init Success",
                                               "VelorinService initial  _session "}));
    EXPECT_NE(service.getChannelBoard(), nullptr);
    EXPECT_NE(service.getSession(), nullptr);
}

TEST_F(VelorinServiceTest, AnUnbuildableRemoteChainFailsInitWithWorkingLoggers) {
    auto& service = VelorinService::instance();
    const std::string chain = m_dir.file("remoteInputChain.json");
    // A JSON filter can't take the JSON objects another one gives.
    VLTest::writeFile(chain, R"([{"filterName":"jsonFilter","FilterContent":{"name":"a"}},)"
                             R"({"filterName":"jsonFilter","FilterContent":{"name":"b"}}])");
    service.setConfig("RemoteInputChain", chain.c_str());
    ::testing::internal::CaptureStdout();  // the chain numbers its elements there
    const bool initialised = service.init();
    ::testing::internal::GetCapturedStdout();
    // Overwritten before the checks, since a failing ASSERT returns at once and would leave later
    // tests with the unbuildable chain.
    service.setConfig("RemoteInputChain", "");
    EXPECT_FALSE(initialised);
    EXPECT_TRUE(logged("DataHub init Failed"));
    // The loggers must outlast a failed init, or the failure itself could not be reported.
    ASSERT_NE(service.getLogService(), nullptr);
    ASSERT_NE(service.getRenderLogger(), nullptr);
    service.getRenderLogger()->info("still logging");
    EXPECT_TRUE(logged("still logging"));
}

TEST_F(VelorinServiceTest, ServersAreStoredByExactNameAndKnownScheme) {
    auto& service = VelorinService::instance();
    VLIO::VelorinInitializeInterface::setServer("sdk", "wss", "board.example", "443");
    EXPECT_EQ(service.getSdkServer().host, "board.example");
    EXPECT_EQ(service.getSdkServer().protocol, VLIO::kProtocolWss);

    // Each of these calls has one thing wrong: the scheme in capitals, the name in capitals, then
    // an unknown name. They carry another host and port, so a stored one would show.
    VLIO::VelorinInitializeInterface::setServer("sdk", "WSS", "other.example", "8443");
    VLIO::VelorinInitializeInterface::setServer("SDK", "https", "other.example", "8443");
    VLIO::VelorinInitializeInterface::setServer("other", "https", "other.example", "8443");
    EXPECT_EQ(service.getSdkServer().host, "board.example") << "nothing stored";
    EXPECT_EQ(service.getSdkServer().port, "443");

    VLIO::VelorinInitializeInterface::setServer("file", "http", "files", "80");
    VLIO::VelorinInitializeInterface::setServer("sdkapi", "https", "api", "443");
    VLIO::VelorinInitializeInterface::setServer("biz", "https", "biz", "443");
    EXPECT_EQ(service.getFileServer().host, "files");
    EXPECT_EQ(service.getSdkApiServer().host, "api");
    EXPECT_EQ(service.getBizServer().protocol, VLIO::kProtocolHttps);
}

TEST_F(VelorinServiceTest, AnyProxySchemeIsStoredAndUnknownOnesAreHttp) {
    auto& service = VelorinService::instance();
    // Unlike setServer, which drops an unknown scheme, this stores the proxy and falls back to
    // HTTP.
    VLIO::VelorinInitializeInterface::setServerInfo("ftp", "proxy", "21");
    ASSERT_NE(service.getServerInfo(), nullptr);
    EXPECT_EQ(service.getServerInfo()->protocol, VLIO::kProtocolHttp);
    EXPECT_EQ(service.getServerInfo()->host, "proxy");
    VLIO::VelorinInitializeInterface::setServerInfo("socks5", "proxy", "1080");
    EXPECT_EQ(service.getServerInfo()->protocol, VLIO::kProtocolSocks5);
    VLIO::VelorinInitializeInterface::resetServerInfo();
    EXPECT_EQ(service.getServerInfo(), nullptr);
}

TEST_F(VelorinServiceTest, ScreenTypesAndTheBoardThroughTheFacade) {
    auto& service = VelorinService::instance();
    EXPECT_TRUE(service.createScreen(1, "PRIMARY", 640, 480));
    EXPECT_EQ(service.getChannelBoard()->getMainScreen()->getMode(), 1);
    EXPECT_FALSE(service.createScreen(3, "PRIMARY3", 640, 480));

    VLIO::VelorinInitializeInterface::setBoardSize(1600, 900);
    EXPECT_EQ(VLIO::VelorinInitializeInterface::getBoardWidth(), 1600);
    EXPECT_EQ(VLIO::VelorinInitializeInterface::getBoardHeight(), 900);
    VLIO::VelorinInitializeInterface::setBoardSize(2048, 1280);

    VLIO::VelorinInitializeInterface::setSender("0123456789abcdef0123456789abcdef");
    EXPECT_EQ(VLIO::VelorinInitializeInterface::getSender(),
              "01234567-89ab-cdef-0123-456789abcdef");
    EXPECT_TRUE(VLIO::VelorinInitializeInterface::isInitialized());

    // Keeping the old board alive rules out a new one at the same address, and lets its id be
    // compared after the swap.
    const auto board = service.getChannelBoard();
    EXPECT_TRUE(service.createChannelBoard());
    EXPECT_NE(service.getChannelBoard(), board);
    EXPECT_NE(service.getChannelBoard()->getBoardId(), board->getBoardId());
}

TEST_F(VelorinServiceTest, ConcurrencyProxyReplacedWhileAnotherThreadReadsIt) {
    auto& service = VelorinService::instance();
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            // One result serves for both the null check and the read; asking again could give null
            // after a reset in between.
            const auto proxy = service.getServerInfo();
            if (proxy) {
                EXPECT_EQ(proxy->host, "proxy");
            }
        }
    });
    // Cycles through both schemes and no proxy: i = 0 sets http, 1 sets socks5, 2 resets, 3 sets
    // socks5. The host never changes, so the reader can check it in whatever state it finds.
    for (int i = 0; i < 2000; ++i) {
        if (i % 3 == 2)
            VLIO::VelorinInitializeInterface::resetServerInfo();
        else
            VLIO::VelorinInitializeInterface::setServerInfo(i % 2 ? "socks5" : "http", "proxy",
                                                            std::to_string(i));
    }
    done = true;
    reader.join();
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

    // Not owned: a shared pointer would let a mission held by the pool keep that pool alive.
    // Whoever posts the mission must see that the pool outlives it.
    velorin::mission::mission_pool* m_pool;
    VLCore::Guid m_resourceId;
};

// The root service is the first engine object a process asks for. Puts work on a hub worker that
// reads the tables, then exits.
[[noreturn]] void exitWhileAWorkerReadsTheTables() {
    auto& service = VelorinService::instance();
    VLTest::TempDir dir;
    // Exit code 2 marks a failed set-up, so it can't be taken for the expected 0.
    if (!VLTest::initEngine(dir, R"({"default":{"DebugLevel":3,"OutPut":[]}})")) std::exit(2);
    // The same id is registered as a resource and used for the document's page, so the worker's
    // lookups meet filled tables.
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
    // std::exit doesn't destroy locals, so this reference keeps the pool object valid for the
    // worker's raw pointer during shutdown.
    const auto pool = service.getDataHub()->getMissionPool();
    pool->post(std::make_shared<TableReadingMission>(pool.get(), resourceId));
    // Done by hand because std::exit skips the destructor of dir.
    std::filesystem::remove_all(dir.path());
    std::exit(0);
}

}  // namespace

// At exit the root service stops the hub's workers, which must still find the tables they read.
TEST(VelorinServiceLifetime, TheHubsWorkersStopBeforeTheTablesTheyReadGo) {
    // The threadsafe style starts the test binary afresh for the child, so no engine object or
    // thread of earlier tests is there to change the order of creation.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitWhileAWorkerReadsTheTables(), testing::ExitedWithCode(0), "");
}

namespace {

// What a board holds until it goes and that reaches for the board while it goes, as a live
// video's view does: it must find none, never the board being destroyed, which a copy would then
// destroy a second time.
class BoardReachingCommand : public VLCore::Command::BaseCommand {
public:
    ~BoardReachingCommand() override {
        // Runs while the process is already exiting, where calling std::exit again is undefined;
        // _Exit ends at once, and 3 tells this case from a failed set-up.
        if (VLCore::getChannelBoard()) std::_Exit(3);
    }
    void execute() override {}
};

[[noreturn]] void exitWithABoardReachingForItself() {
    VLTest::TempDir dir;
    if (!VLTest::initEngine(dir, R"({"default":{"DebugLevel":3,"OutPut":[]}})")) std::exit(2);
    // Nothing here runs the queue, so the command stays with the board and is destroyed along with
    // it.
    VelorinService::instance().getChannelBoard()->postUICommand(
        std::make_shared<BoardReachingCommand>());
    std::filesystem::remove_all(dir.path());
    std::exit(0);
}

}  // namespace

// At exit the root service lets its board go: whatever the board's destruction reaches for finds
// no board.
TEST(VelorinServiceLifetime, TheBoardGoingAtExitIsNotHandedOutAgain) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitWithABoardReachingForItself(), testing::ExitedWithCode(0), "");
}

TEST_F(VelorinServiceTest, StopEndsTheDataHubsWorkers) {
    auto& service = VelorinService::instance();
    // Fetched before the stop, so the pool can still be asked afterwards.
    const auto pool = service.getDataHub()->getMissionPool();
    ASSERT_TRUE(pool->is_running());
    service.stop();
    EXPECT_FALSE(pool->is_running());
}
