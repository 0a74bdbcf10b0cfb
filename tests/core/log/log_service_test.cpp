/*
 * Builds log services from small JSON configurations and checks what arrives on the console and in
 * the files. The configuration path and the cache folder come from the shared VelorinService
 * instance, so they must be set before init. A logger found by name drops entries below its
 * threshold, then hands the rest to its streams in their configured order until one answers false.
 * The file tests release their logger and service handles before they read a file back, because
 * that closes it.
 */
#include "core/log/log_service.h"

#include "io/velorin_service.h"
#include "support/qt_message_recorder.h"
#include "support/source_path.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <thread>

using VLCore::Log::LogService;

namespace {

// Builds a log service from the configuration text, with the cache folder as the log folder.
std::shared_ptr<LogService> makeLogService(const VLTest::TempDir& dir, const std::string& config) {
    VLTest::writeFile(dir.file("logService.json"), config);
    auto& service = VLIO::VelorinService::instance();
    // These settings outlive the helper, since the instance is shared by the whole process; the
    // next test to build a service overwrites them.
    service.setConfig("LogService", dir.file("logService.json").c_str());
    service.setConfig("CacheDir", dir.path().c_str());
    auto logService = std::make_shared<LogService>();
    // A failed init becomes a null pointer, so callers assert on the result before they ask it for
    // loggers.
    return logService->init() ? logService : nullptr;
}

// An asctime text with its line end: "Sun Dec 13 14:05:09 2026\n".
const std::string kTime = R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] \d\d:\d\d:\d\d \d{4}\n)";

}  // namespace

TEST(LogService, WithoutConfigurationInitFails) {
    // An earlier test in the same process may have left a path here, so it is overwritten before
    // init runs.
    VLIO::VelorinService::instance().setConfig("LogService", "");
    EXPECT_FALSE(LogService().init());
}

TEST(LogService, ThresholdsFollowDebugLevel) {
    VLTest::TempDir dir;
    VLTest::QtMessageRecorder messages;
    auto logs = makeLogService(dir, R"({
        "two":{"DebugLevel":2,"OutPut":[{"type":"console","headHint":"","tailHint":""}]},
        "twoPointSeven":{"DebugLevel":2.7,"OutPut":[{"type":"console","headHint":"","tailHint":""}]},
        "zero":{"DebugLevel":0,"OutPut":[{"type":"console","headHint":"","tailHint":""}]}})");
    ASSERT_TRUE(logs);
    // A level of 2.7 has to act like 2: the fraction must not raise the threshold and shut out
    // warnings.
    for (const char* name : {"two", "twoPointSeven"}) {
        auto logger = logs->getLogger(name);
        EXPECT_FALSE(logger->info("%s", "threshold-info"));
        EXPECT_TRUE(logger->warning("%s", "threshold-warning"));
        EXPECT_TRUE(logger->error("%s", "threshold-error"));
    }
    auto zero = logs->getLogger("zero");
    EXPECT_TRUE(zero->info("%s", "threshold-info"));
    EXPECT_TRUE(zero->warning("%s", "threshold-warning"));
    EXPECT_TRUE(zero->error("%s", "threshold-error"));
    // Workers of engines that earlier tests started may still write to the console meanwhile:
    // only these loggers' lines count.
    const auto lines = messages.messages();
    // The first two loggers write a warning and an error each, and "zero" writes all three
    // entries: 2 + 2 + 3 = 7.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("threshold-") != std::string::npos;
                            }),
              7);
}

TEST(LogService, UnknownNameFallsBackToDefault) {
    VLTest::TempDir dir;
    auto logs = makeLogService(dir, R"({"default":{"DebugLevel":1},"render":{"DebugLevel":3}})");
    ASSERT_TRUE(logs);
    // The fallback hands out the very same logger object, which is why comparing pointers is
    // enough.
    EXPECT_EQ(logs->getLogger("session"), logs->getLogger("default"));
    EXPECT_NE(logs->getLogger("render"), logs->getLogger("default"));
    // Names are case-sensitive: "Render" matches no entry and ends up at the default logger.
    EXPECT_NE(logs->getLogger("Render"), logs->getLogger("render"));

    auto none = makeLogService(dir, R"({"render":{"DebugLevel":3}})");
    ASSERT_TRUE(none);
    // With no "default" entry there is nothing to fall back to, so a lookup can return null.
    EXPECT_EQ(none->getLogger("session"), nullptr);
}

TEST(LogService, FanOutStopsAtTheFirstStreamThatAnswersFalse) {
    VLTest::TempDir dir;
    VLTest::QtMessageRecorder messages;
    auto logs = makeLogService(dir, R"({"default":{"DebugLevel":1,"OutPut":[
        {"type":"file","FileName":"engine","FileFormat":".log"},
        {"type":"network"},
        {"type":"console","headHint":"h","tailHint":"t"}]},
        "quiet":{"DebugLevel":1}})");
    ASSERT_TRUE(logs);
    // A false answer does not mean that nothing was written. The file comes first and takes the
    // entry, the network stream answers false, and the console after it is not tried.
    EXPECT_FALSE(logs->getLogger("default")->log(1, "reaches the file only\n"));
    // A logger without streams has nothing that could answer false, so an entry above its
    // threshold succeeds.
    EXPECT_TRUE(logs->getLogger("quiet")->log(3, "nowhere"));
    logs.reset();  // closes the file
    // Only these loggers' lines count (see ThresholdsFollowDebugLevel).
    for (const auto& line : messages.messages()) {
        EXPECT_EQ(line.find("reaches the file only"), std::string::npos) << line;
        EXPECT_EQ(line.find("nowhere"), std::string::npos) << line;
    }
    EXPECT_NE(VLTest::readFile(dir.file("engine.log")).find("reaches the file only"),
              std::string::npos);
}

TEST(LogService, FileEntriesAreAsctimeTagAndTextWithoutAddedLineEnd) {
    VLTest::TempDir dir;
    VLTest::writeFile(dir.file("engine.log"), "old content that the logger empties\n");
    auto logs = makeLogService(dir, R"({"default":{"DebugLevel":1,"OutPut":[
        {"type":"file","FileName":"engine","FileFormat":".log"}]}})");
    ASSERT_TRUE(logs);
    auto logger = logs->getLogger("default");
    EXPECT_TRUE(logger->warning("%c\n", 'a'));
    // No line end is added, so the time of the next entry follows directly after "42" in the
    // pattern below.
    EXPECT_TRUE(logger->info("%d", 42));
    EXPECT_TRUE(logger->error("%s", "runs on"));
    // Level 7 passes the threshold and is answered with true, yet leaves no trace in the file.
    EXPECT_TRUE(logger->log(7, "unknown level writes nothing"));
    logger.reset();
    logs.reset();
    const std::string content = VLTest::readFile(dir.file("engine.log"));
    // regex_match has to cover the whole content, so leftover old text or an entry for level 7
    // would fail here.
    EXPECT_TRUE(std::regex_match(
        content, std::regex(kTime + " -W: a\n" + kTime + " -I: 42" + kTime + " -E: runs on")))
        << content;
}

TEST(LogService, EmptyFileFormatKeepsTheBareNameAndWarnsOnTheConsole) {
    VLTest::TempDir dir;
    VLTest::QtMessageRecorder messages;
    auto logs = makeLogService(dir, R"({"default":{"DebugLevel":1,"OutPut":[
        {"type":"file","FileName":"plain","FileFormat":""}]},
        "nameless":{"DebugLevel":1,"OutPut":[{"type":"file","FileName":"","FileFormat":".log"}]}})");
    ASSERT_TRUE(logs);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_NE(messages.messages()[0].find(": File Warning"), std::string::npos);
    EXPECT_TRUE(logs->getLogger("default")->info("%s", "x"));
    // The logger exists although its stream cannot write. Had it been skipped, the lookup would
    // have returned the default logger, which answers true.
    EXPECT_FALSE(logs->getLogger("nameless")->info("%s", "x"));
    logs.reset();
    EXPECT_NE(VLTest::readFile(dir.file("plain")).find(" -I: x"), std::string::npos);
}

TEST(LogService, MalformedLoggersAreSkippedOthersBuilt) {
    VLTest::TempDir dir;
    VLTest::QtMessageRecorder messages;
    auto logs = makeLogService(dir, R"({"bad":{"DebugLevel":"high"},
        "badStream":{"DebugLevel":1,"OutPut":[{"type":"file","FileName":3}]},
        "odd":{"DebugLevel":1,"OutPut":[{"type":"carrier-pigeon"}]},
        "default":{"DebugLevel":2}})");
    ASSERT_TRUE(logs);
    // Getting the default logger back shows that the malformed one was not built.
    EXPECT_EQ(logs->getLogger("bad"), logs->getLogger("default"));
    EXPECT_EQ(logs->getLogger("badStream"), logs->getLogger("default"));
    // An unknown stream type costs only that stream; the logger itself is kept, with none.
    EXPECT_EQ(logs->getLogger("odd")->streamCount(), 0u);
    EXPECT_EQ(messages.messages().size(), 3u);

    // A top level that is not an object fails the whole init rather than a single logger.
    EXPECT_EQ(makeLogService(dir, "[1,2]"), nullptr);
}

TEST(LogService, ConsoleLineIsSecondsColonText) {
    VLTest::TempDir dir;
    VLTest::QtMessageRecorder messages;
    auto logs = makeLogService(dir, R"({"default":{"DebugLevel":1,"OutPut":[
        {"type":"console","headHint":"","tailHint":""}]}})");
    ASSERT_TRUE(logs);
    EXPECT_TRUE(logs->getLogger("default")->info("value %d", 12));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_TRUE(std::regex_match(messages.messages()[0], std::regex(R"(\d{10,} : value 12)")))
        << messages.messages()[0];
    EXPECT_FALSE(logs->getLogger("default")->info("%s", ""));
}

TEST(LoggerConcurrency, OneFileLoggerFromManyThreadsKeepsEveryEntryWhole) {
    VLTest::TempDir dir;
    auto logs = makeLogService(dir, R"({"default":{"DebugLevel":1,"OutPut":[
        {"type":"file","FileName":"threads","FileFormat":".log"}]}})");
    ASSERT_TRUE(logs);
    auto logger = logs->getLogger("default");
    // The pattern below reads the thread number as a single digit, so this must not go above ten.
    constexpr int kThreads = 6;
    constexpr int kEntries = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread captures its own shared handle to the logger. Joining the threads ends those
        // copies, so the two resets that follow release the last ones and the file closes.
        threads.emplace_back([logger, t] {
            for (int i = 0; i < kEntries; ++i) logger->info("thread %d entry %d end\n", t, i);
        });
    }
    for (auto& thread : threads) thread.join();
    logger.reset();
    logs.reset();

    const std::string content = VLTest::readFile(dir.file("threads.log"));
    const std::regex entry(kTime + R"( -I: thread (\d) entry (\d+) end\n)");
    std::vector<int> counts(kThreads, 0);
    size_t consumed = 0;
    for (std::sregex_iterator it(content.begin(), content.end(), entry), end; it != end; ++it) {
        // The search would silently skip over damaged text, so each match must start exactly where
        // the previous one ended. An entry that begins later means stray bytes lie in between.
        ASSERT_EQ(static_cast<size_t>(it->position()), consumed) << "torn entry";
        consumed += it->length();
        ++counts[std::stoi((*it)[1])];
    }
    // Catches stray text after the last match, which the loop cannot see.
    EXPECT_EQ(consumed, content.size());
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(counts[t], kEntries) << t;
}

// The configuration the program ships: every logger the engine names, warnings and errors on the
// console and in a file of its own in the cache folder.
TEST(LogService, TheShippedConfigurationBuildsTheEngineLoggers) {
    VLTest::TempDir dir;
    VLTest::QtMessageRecorder messages;
    auto& service = VLIO::VelorinService::instance();
    service.setConfig("LogService", VLTest::sourcePath("config/logService.json").c_str());
    service.setConfig("CacheDir", dir.path().c_str());
    auto logs = std::make_shared<LogService>();
    ASSERT_TRUE(logs->init());
    const std::vector<std::string> names = {"default", "render", "session", "mission", "http"};
    // A set of handles counts distinct loggers: a name missing from the configuration would return
    // the default logger again and leave fewer than five.
    std::set<std::shared_ptr<VLCore::Log::Logger>> loggers;
    for (const auto& name : names) {
        const auto logger = logs->getLogger(name);
        ASSERT_NE(logger, nullptr) << name;
        loggers.insert(logger);
        EXPECT_FALSE(logger->info("%s", "information"));
        EXPECT_TRUE(logger->warning("warned by %s", name.c_str()));
    }
    EXPECT_EQ(loggers.size(), names.size());
    // One console line per logger: the warning appears and the information entry does not.
    EXPECT_EQ(messages.messages().size(), names.size());
    // The set still shares ownership of the loggers, so it is emptied before the files are read.
    loggers.clear();
    logs.reset();
    for (const auto& name : names) {
        const std::string text = VLTest::readFile(dir.file("velorin_" + name + ".log"));
        EXPECT_NE(text.find(" -W: warned by " + name), std::string::npos) << name;
        EXPECT_EQ(text.find("information"), std::string::npos) << name;
    }
}
