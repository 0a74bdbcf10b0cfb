/*
 * Configures and initialises the process-wide root service for tests. Both SetUp() and
 * initParticipantEngine() end in initEngine(), which writes the log configuration to a file and
 * registers its path and the cache folder before calling init().
 */
#include "support/engine_fixture.h"

#include "io/velorin_service.h"
#include "support/source_path.h"

namespace VLTest {

bool initEngine(const TempDir& dir, const std::string& logServiceJson) {
    const std::string path = dir.file("logService.json");
    writeFile(path, logServiceJson);
    auto& service = VLIO::VelorinService::instance();
    service.setConfig("LogService", path.c_str());
    service.setConfig("CacheDir", dir.path().c_str());
    return service.init();
}

bool initParticipantEngine(const TempDir& dir) {
    auto& service = VLIO::VelorinService::instance();
    // The input chains are registered first because initEngine() already runs init().
    service.setConfig("RemoteInputChain", sourcePath("config/remoteInputChain.json").c_str());
    service.setConfig("LocalInputChain", sourcePath("config/localInputChain.json").c_str());
    return initEngine(dir, R"({"default":{"DebugLevel":1,"OutPut":[{"type":"console",)"
                           R"("headHint":"","tailHint":""}]}})");
}

void EngineFixture::SetUp() {
    // A failed assertion here is fatal, so gtest does not run the test's body.
    ASSERT_TRUE(
        initEngine(m_dir, R"({"default":{"DebugLevel":1,"OutPut":[{"type":"console","headHint":"",)"
                          R"("tailHint":""}]}})"));
}

bool EngineFixture::logged(const std::string& fragment) const {
    // Matches anywhere within a single line; a fragment spanning two recorded lines is not found.
    for (const auto& line : m_messages.messages())
        if (line.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace VLTest
