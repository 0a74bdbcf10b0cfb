#include "core/log/logger.h"

#include "core/json_data.h"
#include "core/log/file_log_stream.h"
#include "core/log/secret_mask.h"
#include "io/velorin_service.h"
#include "support/qt_message_recorder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

namespace {

// A file stream's entry in a logger's "OutPut", writing <CacheDir>/<name>.log.
VLCore::JsonData fileEntry(const std::string& name) {
    return VLCore::JsonData(
        nlohmann::json{{"type", "file"}, {"FileName", name}, {"FileFormat", ".log"}});
}

size_t countLines(const std::string& text, const std::string& fragment) {
    size_t count = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++count;
    return count;
}

// Points the engine's cache folder, where log files go, at a fresh folder for one test.
class LogFiles : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedCacheDir = VLIO::VelorinService::instance().getConfig("CacheDir");
        VLIO::VelorinService::instance().setConfig("CacheDir", m_dir.path().c_str());
    }
    void TearDown() override {
        VLIO::VelorinService::instance().setConfig("CacheDir", m_savedCacheDir.c_str());
    }

    VLTest::TempDir m_dir;
    std::string m_savedCacheDir;
};

}  // namespace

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

// A peer's 100,000 malformed messages wrote a line each (146 MB and as much on the console for a
// million); a kind of rejection now writes its first few lines, then a count now and then.
TEST_F(LogFiles, RejectionsOfOneKindWriteABoundedNumberOfLines) {
    constexpr int kRejected = 100000;
    int written = 0;
    size_t bound = 0;
    {
        VLCore::Log::Logger logger;
        logger.setLevel(VLCore::Log::kLevelWarning);
        logger.configure(
            VLCore::JsonData(nlohmann::json::array({fileEntry("rejections").value()})));
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRejected; ++i) {
            written += logger.rejected("malformed", "dropped a malformed message %d\n", i);
            logger.rejected("other", "dropped another kind %d\n", i);
        }
        const auto periods =
            (std::chrono::steady_clock::now() - start) / VLCore::Log::LogGate::kPeriod + 1;
        bound = VLCore::Log::LogGate::kBurst + static_cast<size_t>(periods);
        // Other kinds keep their own count; warnings of other sorts are never held back.
        EXPECT_TRUE(logger.warning("%s\n", "after the flood"));
        // The file is written when the logger's streams close, with the logger.
    }
    EXPECT_GE(written, static_cast<int>(VLCore::Log::LogGate::kBurst));
    EXPECT_LE(static_cast<size_t>(written), bound);
    const std::string path = m_dir.file("rejections.log");
    const std::string text = VLTest::readFile(path);
    EXPECT_EQ(countLines(text, "dropped a malformed message"), static_cast<size_t>(written));
    EXPECT_LE(countLines(text, "dropped another kind"), bound);
    EXPECT_EQ(countLines(text, "after the flood"), 1u);
    EXPECT_NE(text.find("dropped a malformed message 9\n"), std::string::npos);
    EXPECT_EQ(text.find("dropped a malformed message 10\n"), std::string::npos);
}

// A log file that reaches its bound becomes the older file and a new one begins: however long
// the run, the two hold at most twice the bound, and the newest lines are kept.
TEST_F(LogFiles, AFileStreamKeepsItsFilesWithinTheirBound) {
    constexpr size_t kBound = 4096;
    {
        VLCore::Log::FileLogStream stream(kBound);
        ASSERT_TRUE(stream.configure(fileEntry("bounded")));
        for (int i = 0; i < 1000; ++i)
            stream.write(VLCore::Log::kLevelWarning, "line " + std::to_string(i) + "\n");
    }
    const std::string path = m_dir.file("bounded.log");
    EXPECT_LE(std::filesystem::file_size(path), kBound);
    EXPECT_LE(std::filesystem::file_size(path + ".old"), kBound);
    EXPECT_NE(VLTest::readFile(path).find(" -W: line 999\n"), std::string::npos);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 2u);
}
