/*
 * Starts an engine with the remote input chain configured and counts the log lines it produces.
 * The configuration is set before the engine starts, and the message recorder is a member, so it
 * already captures during startup.
 */
#include "support/remote_chain_fixture.h"

#include "io/velorin_service.h"
#include "support/engine_fixture.h"
#include "support/source_path.h"

namespace VLTest {

void RemoteChainFixture::SetUp() {
    VLIO::VelorinService::instance().setConfig("RemoteInputChain",
                                               sourcePath("config/remoteInputChain.json").c_str());
    // Building the chain numbers its elements on stdout, which would only clutter test output.
    ::testing::internal::CaptureStdout();
    const bool started =
        initEngine(m_dir, R"({"default":{"DebugLevel":2,"OutPut":[{"type":"console","headHint":"",)"
                          R"("tailHint":""}]}})");
    ::testing::internal::GetCapturedStdout();
    // Checked only after the capture has ended, since a failed assertion returns from here at
    // once.
    ASSERT_TRUE(started);
}

void RemoteChainFixture::TearDown() {
    VLIO::VelorinService::instance().setConfig("RemoteInputChain", "");
}

size_t RemoteChainFixture::countLogged(const std::string& fragment) const {
    size_t count = 0;
    // Adds 0 or 1, so a line holding the fragment twice counts once.
    for (const auto& line : m_messages.messages())
        count += line.find(fragment) != std::string::npos;
    return count;
}

}  // namespace VLTest
