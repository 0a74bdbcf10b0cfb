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
    EXPECT_FALSE(logger.info("%s", "default-logger-dropped"));
    // The path-less file stream answers false after the console wrote.
    EXPECT_FALSE(logger.warning("%s", "default-logger-shown"));
    // Workers of engines that earlier tests started may still write to the console meanwhile:
    // only this logger's lines count.
    std::vector<std::string> own;
    for (const auto& line : messages.messages())
        if (line.find("default-logger-") != std::string::npos) own.push_back(line);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_NE(own[0].find(": default-logger-shown"), std::string::npos);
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
