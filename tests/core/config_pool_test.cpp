/*
 * Registers config files by name and reads them back through the pool, checking missing, changed,
 * marked and broken files. The registering service is shared by the process, so each test uses a
 * name of its own and a temporary directory.
 */
#include "core/config_pool.h"

#include "io/velorin_service.h"
#include "support/qt_message_recorder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using VLCore::ConfigPool;

namespace {

void registerConfig(const char* name, const std::string& path) {
    VLIO::VelorinService::instance().setConfig(name, path.c_str());
}

}  // namespace

TEST(ConfigPool, UnknownNameOrMissingFileGivesNothing) {
    VLTest::TempDir dir;
    // Two ways to get null: a name without a path, and a path without a file.
    EXPECT_EQ(ConfigPool::instance().get("NeverRegisteredConfig"), nullptr);
    registerConfig("TestMissing", dir.file("absent.json"));
    EXPECT_EQ(ConfigPool::instance().get("TestMissing"), nullptr);
}

TEST(ConfigPool, RereadsTheFileOnEveryRequest) {
    VLTest::TempDir dir;
    registerConfig("TestReread", dir.file("c.json"));
    VLTest::writeFile(dir.file("c.json"), R"({"a":1})");
    const auto first = ConfigPool::instance().get("TestReread");
    VLTest::writeFile(dir.file("c.json"), R"({"a":2})");
    const auto second = ConfigPool::instance().get("TestReread");
    ASSERT_TRUE(first && second);
    // Each request builds a new object, so the one handed out earlier keeps its value of 1 after
    // the file has changed.
    EXPECT_NE(first, second);
    EXPECT_EQ(first->getInt("a"), 1);
    EXPECT_EQ(second->getInt("a"), 2);
}

TEST(ConfigPool, SkipsByteOrderMarkAndReadsFirstValueOnly) {
    VLTest::TempDir dir;
    registerConfig("TestBom", dir.file("bom.json"));
    // EF BB BF is the UTF-8 byte order mark, and E7 99 BD is one character in three bytes, which
    // must come through unchanged. The text after the closing brace would make a strict parse of
    // the whole file fail.
    VLTest::writeFile(dir.file("bom.json"), "\xEF\xBB\xBF{\"name\":\"\xE7\x99\xBD\"} trailing");
    const auto config = ConfigPool::instance().get("TestBom");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->getString("name"), "\xE7\x99\xBD");
}

TEST(ConfigPool, InvalidJsonGivesNothingAndWarns) {
    VLTest::TempDir dir;
    // Installed before the request, so that it catches the one warning expected.
    VLTest::QtMessageRecorder messages;
    registerConfig("TestBroken", dir.file("broken.json"));
    VLTest::writeFile(dir.file("broken.json"), "{\"a\": ");
    EXPECT_EQ(ConfigPool::instance().get("TestBroken"), nullptr);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_NE(messages.messages()[0].find("TestBroken is not valid JSON"), std::string::npos);
}
