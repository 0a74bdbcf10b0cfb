#include "core/log/logger.h"

#include "core/log/secret_mask.h"
#include "support/qt_message_recorder.h"

#include <gtest/gtest.h>

TEST(Logger, DefaultSetupWarnsOnTheConsoleOnly) {
    VLTest::QtMessageRecorder messages;
    VLCore::Log::Logger logger;
    logger.configureDefault();
    EXPECT_EQ(logger.level(), 2);
    EXPECT_EQ(logger.streamCount(), 3u);
    EXPECT_FALSE(logger.info("%s", "dropped"));
    // The path-less file stream answers false after the console wrote.
    EXPECT_FALSE(logger.warning("%s", "shown"));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_NE(messages.messages()[0].find(": shown"), std::string::npos);
}

TEST(Logger, WithoutStreamsEverythingPassingTheThresholdSucceeds) {
    VLCore::Log::Logger logger;
    EXPECT_TRUE(logger.info("%d", 1));
    logger.setLevel(4);
    EXPECT_FALSE(logger.error("%d", 1));
}

TEST(SecretMask, KeepsOnlyTheLastFourCharacters) {
    EXPECT_EQ(VLCore::Log::maskSecret("0123456789"), "******6789");
    EXPECT_EQ(VLCore::Log::maskSecret("abcd"), "****");
    EXPECT_EQ(VLCore::Log::maskSecret(""), "");
}
