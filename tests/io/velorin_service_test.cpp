#include "io/velorin_service.h"

#include "support/engine_fixture.h"

#include <gtest/gtest.h>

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
