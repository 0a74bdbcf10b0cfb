/*
 * Checks how a resource record is turned into a file path in the cache folder, and when that file
 * counts as cached. The fixture points the one shared cache at a fresh temporary folder and takes
 * it away again afterwards, so a folder set by one test does not carry over into the next. Records
 * are built from JSON, the way they arrive from another participant, and then handed to
 * getLocalPath and isCached. Two further tests cover the folder setting and the reading of
 * conversion info.
 */
#include "cache/local_resource_cache.h"
#include "cache/resource_convert_info.h"
#include "cache/resource_info.h"
#include "core/json_data.h"
#include "io/velorin_service.h"
#include "support/board_json.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace VLCache;
using nlohmann::json;

namespace {

constexpr const char* kMd5 = "0123456789abcdef0123456789abcdef";

class LocalCache : public ::testing::Test {
protected:
    void SetUp() override { cache().setCacheDir(m_dir.path()); }
    void TearDown() override { cache().setCacheDir(""); }

    static LocalResourceCache& cache() { return *LocalResourceCache::instance(); }

    // Goes through fromJson, so the path is worked out from the digest and not taken from
    // localPath as it stands. The name is set on the finished object because resourceJson takes no
    // name.
    static std::shared_ptr<ResourceInfo> received(const std::string& name,
                                                  const std::string& localPath,
                                                  const std::string& md5,
                                                  const std::string& type = "Image") {
        auto info = std::make_shared<ResourceInfo>();
        json object = VLTest::resourceJson(VLTest::idText(1), type, localPath, md5);
        object["name"] = name;
        info->fromJson(VLCore::JsonData(object));
        return info;
    }

    static std::shared_ptr<ResourceConvertInfo> converted(const std::string& md5,
                                                          const std::string& name) {
        auto info = std::make_shared<ResourceConvertInfo>();
        info->md5 = md5;
        info->name = name;
        return info;
    }

    VLTest::TempDir m_dir;
};

}  // namespace

TEST_F(LocalCache, NamesFilesByMd5AndExtension) {
    // The extension starts at the last dot and keeps its case: photo.JPG becomes the digest plus
    // .JPG, and report.final.docx gives .docx.
    EXPECT_EQ(cache().getLocalPath(received("x", "C:\\pics\\photo.JPG", kMd5)),
              m_dir.path() + kMd5 + ".JPG");
    EXPECT_EQ(cache().getLocalPath(received("x", "photo", kMd5)), m_dir.path() + kMd5);
    EXPECT_EQ(cache().getLocalPath(received("x", "report.final.docx", kMd5)),
              m_dir.path() + kMd5 + ".docx");
    // An empty extension, one with a space, a question mark or non-ASCII bytes, or one of eleven
    // letters is dropped whole, leaving the bare digest.
    for (const char* odd : {"a.", "a.p g", "a.abcdefghijk", "a.png?x=1", "a.\xc3\xa9"})
        EXPECT_EQ(cache().getLocalPath(received("x", odd, kMd5)), m_dir.path() + kMd5) << odd;

    // An office document has no path before its conversion info is set, because the cached file is
    // the converted PDF. Digest and extension then both come from the conversion info.
    auto word = received("x", "a.docx", kMd5, "Word");
    EXPECT_EQ(cache().getLocalPath(word), "");
    EXPECT_FALSE(cache().isCached(word));
    word->setConvertInfo(converted("fedcba9876543210fedcba9876543210", "doc.pdf"));
    // Without its trailing separator the folder must still give the same path, so setCacheDir has
    // to supply the separator.
    std::string folder = m_dir.path();
    folder.pop_back();
    cache().setCacheDir(folder);
    EXPECT_EQ(cache().getLocalPath(word), m_dir.path() + "fedcba9876543210fedcba9876543210.pdf");
}

TEST_F(LocalCache, CachedWhenTheFileExists) {
    const auto image = received("x", "a.png", kMd5);
    EXPECT_FALSE(cache().isCached(image));
    VLTest::writeFile(cache().getLocalPath(image), "png");
    EXPECT_TRUE(cache().isCached(image));

    const std::string local = m_dir.file("chosen.png");
    // With true as the last argument the record's own path is returned unchanged, and being cached
    // depends on a file existing there.
    auto direct = std::make_shared<ResourceInfo>(VLTest::idText(2), "c", local, kMd5, true);
    EXPECT_EQ(cache().getLocalPath(direct), local);
    EXPECT_FALSE(cache().isCached(direct));
    VLTest::writeFile(local, "png");
    EXPECT_TRUE(cache().isCached(direct));
}

// Names and digests come from other participants: none of them may lead out of the folder.
TEST_F(LocalCache, ReceivedNamesNeverLeaveTheFolder) {
    const char* hostile[] = {
        "../../x",         "/etc/passwd", "a\\..\\b", "", "..", ".", "x/../../../etc/passwd.png",
        "..\\..\\evil.png"};
    for (const char* text : hostile) {
        // Each text is tried as the path, as the digest and as both, and below as the name and
        // digest of a converted PDF.
        std::vector<std::string> paths = {
            cache().getLocalPath(received(text, text, kMd5)),
            cache().getLocalPath(received(text, "a.png", text)),
            cache().getLocalPath(received(text, text, text)),
            LocalResourceCache::cacheFileName(text, text),
        };
        auto word = received(text, text, kMd5, "Word");
        word->setConvertInfo(converted(text, text));
        paths.push_back(cache().getLocalPath(word));
        word->setConvertInfo(converted(kMd5, text));
        paths.push_back(cache().getLocalPath(word));
        for (const std::string& path : paths) {
            // An empty path means the input was refused, which is a valid outcome. The checks
            // below apply to paths that were given out.
            if (path.empty()) continue;
            // This has to stop the test on failure, since substr below throws for a path shorter
            // than the folder.
            ASSERT_EQ(path.compare(0, m_dir.path().size(), m_dir.path()), 0) << text << " " << path;
            const std::string name = path.substr(m_dir.path().size());
            EXPECT_EQ(name.find_first_of("/\\"), std::string::npos) << text << " " << path;
            EXPECT_NE(name, "..");
            EXPECT_NE(name, ".");
            // None of the texts starts with this digest, so a text used as the digest has to end
            // in an empty path.
            EXPECT_EQ(name.compare(0, 32, kMd5), 0) << text << " " << path;
        }
    }
}

TEST_F(LocalCache, FolderFollowsTheCacheDirSetting) {
    VLIO::VelorinService::instance().setConfig("CacheDir", "/tmp/velorin-cache/");
    // The new folder shows without a call to init(), which reports false while the folder is
    // empty.
    EXPECT_EQ(cache().getCacheDir(), "/tmp/velorin-cache/");
    VLIO::VelorinService::instance().setConfig("CacheDir", "");
    EXPECT_FALSE(cache().init());
    VLIO::VelorinService::instance().setConfig("CacheDir", m_dir.path().c_str());
    EXPECT_TRUE(cache().init());
    EXPECT_EQ(cache().getCacheDir(), m_dir.path());
}

TEST(ResourceConvertInfo, ReadsItsSixMembers) {
    ResourceConvertInfo info;
    json object{{"type", "PDF"}, {"name", "a.pdf"}, {"md5", kMd5},
                {"width", 800},  {"height", 600},   {"resourceStatus", "Success"}};
    EXPECT_TRUE(info.fromJson(VLCore::JsonData(object)));
    EXPECT_EQ(info.width, 800);
    EXPECT_EQ(info.height, 600);
    EXPECT_EQ(info.getName(), "a.pdf");

    // Reading is not all or nothing: the missing height throws, but width and md5 are already
    // filled in. A caller that catches the error must not use the object.
    object.erase("height");
    ResourceConvertInfo partial;
    EXPECT_THROW(partial.fromJson(VLCore::JsonData(object)), json::type_error);
    EXPECT_EQ(partial.width, 800);
    EXPECT_EQ(partial.getMd5(), kMd5);
}
