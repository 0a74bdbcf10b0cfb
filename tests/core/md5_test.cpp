/*
 * Checks that the MD5 object, fed by text, by pieces or by a stream, agrees with the textMd5 and
 * fileMd5 helpers. The RFC 1321 vectors anchor the results, and the later tests compare one way of
 * hashing with another.
 */
#include "core/md5.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

TEST(Md5, Rfc1321VectorsFromBothProviders) {
    const struct {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {[] {
             // Eighty characters exceed MD5's 64-byte block, so this case runs through more than
             // one.
             std::string text;
             for (int i = 0; i < 8; ++i) text += "1234567890";
             return text;
         }(),
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        VLCore::MD5 digest(c.text);
        EXPECT_EQ(digest.hexdigest(), c.digest) << c.text;
        // Asking again must not finish the digest a second time, which would change the result.
        EXPECT_EQ(digest.hexdigest(), c.digest) << "second call";
        EXPECT_EQ(VLCore::textMd5(c.text), c.digest) << c.text;
    }
}

TEST(Md5, PiecewiseUpdatesEqualOneUpdate) {
    std::string text(1000, '\0');
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 7);
    VLCore::MD5 pieces;
    // Steps of 37 do not line up with 64-byte blocks, so pieces straddle them; the last holds one
    // byte, as 27 * 37 = 999.
    for (size_t offset = 0; offset < text.size(); offset += 37)
        pieces.update(text.substr(offset, 37));
    EXPECT_EQ(pieces.hexdigest(), VLCore::textMd5(text));
}

TEST(Md5, FilesAcrossBlockBoundariesReadEveryByteOnce) {
    VLTest::TempDir dir;
    for (size_t size : {0u, 1023u, 1024u, 8192u, 8193u, 20000u}) {
        std::string content(size, 'x');
        // The pattern repeats every 251 bytes, which does not divide 1024, so a block read twice
        // or skipped changes the digest.
        for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i % 251);
        const std::string path = dir.file("f" + std::to_string(size));
        VLTest::writeFile(path, content);
        EXPECT_EQ(VLCore::fileMd5(path), VLCore::textMd5(content)) << size;
        std::ifstream stream(path, std::ios::binary);
        EXPECT_EQ(VLCore::MD5(stream).hexdigest(), VLCore::textMd5(content)) << size;
        // The constructor closes the caller's stream once it has read it.
        EXPECT_FALSE(stream.is_open());
    }
    // A missing file raises no error and yields the digest of empty input, so callers cannot tell
    // it from an empty file.
    EXPECT_EQ(VLCore::fileMd5(dir.file("missing")), "d41d8cd98f00b204e9800998ecf8427e");
    std::ifstream missing(dir.file("missing"));
    EXPECT_EQ(VLCore::MD5(missing).hexdigest(), "d41d8cd98f00b204e9800998ecf8427e");
}
