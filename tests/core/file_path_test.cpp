/*
 * Checks the path helpers by comparing the text they return for literal paths. Slash and backslash
 * both count as separators, and a missing part gives an empty string.
 */
#include "core/file_path.h"

#include <gtest/gtest.h>

TEST(FilePath, JoinsWithExactlyOneSeparator) {
    EXPECT_EQ(VLCore::joinPath("/cache/", "a.png"), "/cache/a.png");
    EXPECT_EQ(VLCore::joinPath("/cache", "a.png"), "/cache/a.png");
    EXPECT_EQ(VLCore::joinPath("/cache/", "//a.png"), "/cache/a.png");
    EXPECT_EQ(VLCore::joinPath("C:\\cache\\", "a.png"), "C:\\cache\\a.png");
    EXPECT_EQ(VLCore::joinPath("", "a.png"), "a.png");
}

TEST(FilePath, LastComponentSplitsAtBothSeparators) {
    EXPECT_EQ(VLCore::lastPathComponent("a/b\\c.pdf"), "c.pdf");
    EXPECT_EQ(VLCore::lastPathComponent("c.pdf"), "c.pdf");
    EXPECT_EQ(VLCore::lastPathComponent("dir/"), "");
}

TEST(FilePath, ExtensionIsLowerCaseAfterTheLastDotOfTheName) {
    EXPECT_EQ(VLCore::fileExtension("C:/a.b/picture.JPG"), "jpg");
    // Only the name after the last separator is searched: the dot in a.b belongs to a directory,
    // so picture has no extension.
    EXPECT_EQ(VLCore::fileExtension("C:\\a.b\\picture"), "");
    EXPECT_EQ(VLCore::fileExtension("/a.b/picture"), "");
    EXPECT_EQ(VLCore::fileExtension("picture."), "");
    EXPECT_EQ(VLCore::fileExtension("archive.tar.GZ"), "gz");
}
