#include "render/media/image_decoder.h"
#include "render/media/gl_rgba_frame.h"
#include "support/image_writer.h"
#include "support/temp_dir.h"

#include <png.h>

#include <gtest/gtest.h>

#include <cstring>

using VLRender::Media::Frame;
using VLRender::Media::GLRGBAFrame;
using VLTest::PngPicture;

namespace {

std::vector<uint8_t> bytes(std::initializer_list<int> values) {
    return std::vector<uint8_t>(values.begin(), values.end());
}

std::vector<uint8_t> pixelsOf(const GLRGBAFrame& frame, size_t count) {
    const auto* data = reinterpret_cast<const uint8_t*>(frame.getPixels());
    return std::vector<uint8_t>(data, data + count);
}

class ImageDecoderTest : public ::testing::Test {
protected:
    std::string png(const std::string& name, const PngPicture& picture) {
        const std::string path = m_dir.file(name);
        VLTest::writePng(path, picture);
        return path;
    }
    std::string jpeg(const std::string& name, int components) {
        const std::string path = m_dir.file(name);
        std::vector<uint8_t> pixels(static_cast<size_t>(8 * 8 * components));
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i % components == 0 ? 200 : 40);
        VLTest::writeJpeg(path, 8, 8, components, pixels);
        return path;
    }

    VLTest::TempDir m_dir;
};

}  // namespace

TEST_F(ImageDecoderTest, PngColourTypesArriveAsRGBOrRGBA) {
    PngPicture grey{2, 1, PNG_COLOR_TYPE_GRAY, 8, bytes({10, 250}), {}, {}};
    PngPicture greyAlpha{1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, bytes({77, 128}), {}, {}};
    PngPicture grey1Bit{2, 1, PNG_COLOR_TYPE_GRAY, 1, bytes({0x40}), {}, {}};
    PngPicture rgb{1, 2, PNG_COLOR_TYPE_RGB, 8, bytes({1, 2, 3, 4, 5, 6}), {}, {}};
    PngPicture rgba16{1,
                      1,
                      PNG_COLOR_TYPE_RGB_ALPHA,
                      16,
                      bytes({0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x40, 0x00}),
                      {},
                      {}};
    PngPicture palette{2, 1, PNG_COLOR_TYPE_PALETTE, 8, bytes({1, 0}), bytes({9, 8, 7, 6, 5, 4}),
                       {}};
    PngPicture paletteAlpha = palette;
    paletteAlpha.transparency = bytes({255, 0});
    const struct {
        const char* name;
        const PngPicture& picture;
        int format;
        std::vector<uint8_t> pixels;
    } cases[] = {
        {"grey.png", grey, Frame::kRGB, bytes({10, 10, 10, 250, 250, 250})},
        {"grey-alpha.png", greyAlpha, Frame::kRGBA, bytes({77, 77, 77, 128})},
        {"grey-1bit.png", grey1Bit, Frame::kRGB, bytes({0, 0, 0, 255, 255, 255})},
        {"rgb.png", rgb, Frame::kRGB, bytes({1, 2, 3, 4, 5, 6})},
        {"rgba16.png", rgba16, Frame::kRGBA, bytes({255, 128, 0, 64})},
        {"palette.png", palette, Frame::kRGB, bytes({6, 5, 4, 9, 8, 7})},
        {"palette-alpha.png", paletteAlpha, Frame::kRGBA, bytes({6, 5, 4, 0, 9, 8, 7, 255})},
    };
    for (const auto& c : cases) {
        auto frame = VLRender::Media::decodePngFile(png(c.name, c.picture));
        ASSERT_NE(frame, nullptr) << c.name;
        EXPECT_EQ(frame->getFormat(), c.format) << c.name;
        EXPECT_EQ(frame->getWidth(), c.picture.width) << c.name;
        EXPECT_EQ(frame->getHeight(), c.picture.height) << c.name;
        ASSERT_EQ(frame->getPixelBytes(), c.pixels.size()) << c.name;
        EXPECT_EQ(pixelsOf(*frame, c.pixels.size()), c.pixels) << c.name;
        EXPECT_FALSE(frame->isUploaded());
    }
}

TEST_F(ImageDecoderTest, JpegGreyIsLuminanceAndColourIsRGB) {
    auto grey = VLRender::Media::decodeJpegFile(jpeg("grey.jpg", 1));
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->getFormat(), Frame::kLuminance);
    EXPECT_EQ(grey->getPixelBytes(), 64u);
    EXPECT_NEAR(static_cast<uint8_t>(grey->getPixels()[0]), 200, 2);
    auto colour = VLRender::Media::decodeJpegFile(jpeg("colour.jpg", 3));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->getFormat(), Frame::kRGB);
    EXPECT_EQ(colour->getPixelBytes(), 8u * 8u * 3u);
    EXPECT_EQ(colour->getWidth(), 8);
}

TEST_F(ImageDecoderTest, ExtensionPicksTheDecoderAndTheOtherOneIsTried) {
    PngPicture rgb{1, 1, PNG_COLOR_TYPE_RGB, 8, bytes({1, 2, 3}), {}, {}};
    const std::string pngNamedJpeg = png("photo.jpg", rgb);
    EXPECT_EQ(VLRender::Media::decodeJpegFile(pngNamedJpeg), nullptr);
    auto frame = loadImageFrame(pngNamedJpeg);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getFormat(), Frame::kRGB);
    const std::string jpegNamedPng = m_dir.file("photo.PNG");
    VLTest::writeFile(jpegNamedPng, VLTest::readFile(jpeg("a.jpg", 3)));
    EXPECT_NE(loadImageFrame(jpegNamedPng), nullptr);
    const std::string gif = m_dir.file("picture.gif");
    VLTest::writeFile(gif, VLTest::readFile(pngNamedJpeg));
    EXPECT_EQ(loadImageFrame(gif), nullptr);
    EXPECT_EQ(loadImageFrame(m_dir.file("missing.png")), nullptr);
}

TEST_F(ImageDecoderTest, TruncatedAndOversizedPicturesFailCleanly) {
    std::vector<uint8_t> rows(64 * 64 * 3, 90);
    const std::string truncatedPng =
        png("truncated.png", {64, 64, PNG_COLOR_TYPE_RGB, 8, rows, {}, {}});
    VLTest::truncateFile(truncatedPng, VLTest::readFile(truncatedPng).size() / 2);
    const std::string truncatedJpeg = jpeg("truncated.jpg", 3);
    VLTest::truncateFile(truncatedJpeg, VLTest::readFile(truncatedJpeg).size() / 2);
    const std::string shortFile = m_dir.file("short.jpg");
    VLTest::writeFile(shortFile, "\xFF\xD8");
    const std::string hugePng = m_dir.file("huge.png");
    VLTest::writePngHeader(hugePng, 100000, 100000);
    const std::string hugeJpeg = jpeg("huge.jpg", 3);
    VLTest::patchJpegSize(hugeJpeg, 60000, 60000);
    const std::string wideJpeg = jpeg("wide.jpg", 1);
    VLTest::patchJpegSize(wideJpeg, Frame::kMaxSide + 1, 8);
    for (const std::string& path :
         {truncatedPng, truncatedJpeg, shortFile, hugePng, hugeJpeg, wideJpeg}) {
        EXPECT_EQ(loadImageFrame(path), nullptr) << path;
    }
}
