/*
 * Passes text to dispatchRemoteAction under different remote input chains and checks its result. A
 * chain is described in a file named by the configuration and read when the engine is set up, so
 * the file and the setting come first.
 */
#include "io/velorin_render_interface.h"
#include "io/velorin_service.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

using VLIO::VelorinRenderInterface;

class RemoteDispatch : public VLTest::EngineFixture {
protected:
    // The setting lives in the process-wide service, so it is overwritten before later tests set
    // up their engine.
    void TearDown() override { VLIO::VelorinService::instance().setConfig("RemoteInputChain", ""); }

    // gtest has already run SetUp once before the test body; this runs it again so that the engine
    // reads the chain just configured.
    void initWithRemoteChain(const std::string& json) {
        const std::string path = m_dir.file("remoteInputChain.json");
        VLTest::writeFile(path, json);
        VLIO::VelorinService::instance().setConfig("RemoteInputChain", path.c_str());
        ::testing::internal::CaptureStdout();
        EngineFixture::SetUp();
        ::testing::internal::GetCapturedStdout();
    }
};

TEST_F(RemoteDispatch, NeedsAChainWithAFirstFilter) {
    EXPECT_FALSE(VelorinRenderInterface::dispatchRemoteAction("{}"));
    initWithRemoteChain(R"([{"filterName":"unknown"}])");
    EXPECT_FALSE(VelorinRenderInterface::dispatchRemoteAction("{}"));
}

TEST_F(RemoteDispatch, TextThatIsNotJsonIsLoggedAndDropped) {
    initWithRemoteChain(R"([{"filterName":"jsonFilter","FilterContent":{"name":"json"}}])");
    EXPECT_TRUE(VelorinRenderInterface::dispatchRemoteAction("{\"packetType\":1}"));
    // The parser's exception must not escape: it turns into false and a log line.
    for (const char* text : {"not json", "{\"a\":", "", "\xEF\xBB\xBF", "\xFF\xFE{}"})
        EXPECT_FALSE(VelorinRenderInterface::dispatchRemoteAction(text)) << text;
    EXPECT_FALSE(VelorinRenderInterface::dispatchRemoteAction(nullptr));
    EXPECT_TRUE(logged("remote action dropped: [json.exception.parse_error"));
}
