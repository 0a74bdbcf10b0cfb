/*
 * Checks that the sizes of pictures and PDF pages are read from the contents of files. Fixtures
 * cover sound, misnamed, truncated and missing files, and 0 x 0 is the answer expected wherever no
 * size can be given. The bound on pixels is tested with PNG files written into a temporary
 * directory.
 */
#include "render/media/image_size_probe.h"
#include "render/media/pdf_probe.h"
#include "support/image_writer.h"
#include "support/source_path.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace VLRender::Media;

namespace {

std::string fixture(const std::string& name) {
    return VLTest::sourcePath("tests/data/probe/" + name);
}

}  // namespace

TEST(SizeProbe, ExtensionNames) {
    EXPECT_TRUE(isJpegExtension("jpeg"));
    // Matching is case-sensitive: an upper-case extension is not recognised.
    EXPECT_FALSE(isJpegExtension("JPG"));
    EXPECT_TRUE(isPngExtension("png"));
}

TEST(SizeProbe, PicturesFromTheirHeadersWhateverTheExtension) {
    const struct {
        const char* name;
        int width, height;
    } cases[] = {
        {"picture_5x3.png", 5, 3}, {"picture_16x8.jpg", 16, 8}, {"png_named.jpg", 5, 3},
        {"jpeg_named.png", 16, 8}, {"png_named.gif", 0, 0},     {"truncated.png", 0, 0},
        {"truncated.jpg", 0, 0},   {"huge_header.png", 0, 0},   {"huge_header.jpg", 0, 0},
        {"a4.pdf", 0, 0},          {"missing.png", 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(probeImageSize(fixture(c.name)), PictureSize(c.width, c.height)) << c.name;
    // The readers of one format do not fall back to the other: a PNG named .jpg is 5 x 3 to
    // probeImageSize but 0 x 0 to the JPEG reader.
    EXPECT_EQ(readJpegSize(fixture("png_named.jpg")), PictureSize(0, 0));
    EXPECT_EQ(readPngSize(fixture("jpeg_named.png")), PictureSize(0, 0));
    EXPECT_EQ(readPngSize(fixture("picture_5x3.png")), PictureSize(5, 3));
}

// A small file may declare any size: past the bound of pixels (or of a side) the header alone
// refuses the picture, whatever its shape.
TEST(SizeProbe, SizesPastTheBoundOfPixelsAreRefused) {
    VLTest::TempDir dir;
    // 8000 x 6250 is exactly 50,000,000 pixels and is taken, while one more column makes
    // 50,006,250 and is refused. 16384 x 3051 is 49,987,584, so a long side alone does no harm up
    // to the bound of a side, which the last case passes by one.
    const struct {
        int width, height;
        bool taken;
    } cases[] = {
        {8000, 6250, true},  {8001, 6250, false},   {6250, 8001, false},
        {16384, 3051, true}, {16384, 16384, false}, {kMaxPictureSide + 1, 1, false},
    };
    for (const auto& c : cases) {
        const std::string path =
            dir.file(std::to_string(c.width) + "x" + std::to_string(c.height) + ".png");
        VLTest::writePngDeclaring(path, c.width, c.height);
        EXPECT_EQ(probeImageSize(path),
                  c.taken ? PictureSize(c.width, c.height) : PictureSize(0, 0))
            << c.width << " x " << c.height;
    }
}

TEST(SizeProbe, FirstPdfPageInPoints) {
    const PdfProbe& probe = PdfProbe::instance();
    // A4 is about 595.3 x 841.9 points, and the height expected is 841, not the nearest 842.
    EXPECT_EQ(probe.probePdfPageSize(fixture("a4.pdf")), PictureSize(595, 841));
    EXPECT_EQ(probe.probePdfPageSize(fixture("missing.pdf")), PictureSize(0, 0));
    EXPECT_EQ(probe.probePdfPageSize(fixture("truncated.pdf")), PictureSize(0, 0));
}
