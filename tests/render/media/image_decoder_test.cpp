#include "render/media/image_decoder.h"
#include "render/media/gl_rgba_frame.h"
#include "render/media/image_size_probe.h"
#include "support/image_writer.h"
#include "support/run_cost.h"
#include "support/temp_dir.h"

#include <png.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>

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

// The sanitizer runtimes call these hooks on every allocation; a build without one has none.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onAllocation)(const volatile void*,
                                                                              size_t),
                                                         void (*onFree)(const volatile void*))
    __attribute__((weak));

std::atomic<bool> g_tracking{false};
std::atomic<size_t> g_largestAllocation{0};

void recordAllocation(const volatile void*, size_t size) {
    if (!g_tracking) return;
    size_t seen = g_largestAllocation.load();
    while (size > seen && !g_largestAllocation.compare_exchange_weak(seen, size)) {
    }
}
void recordFree(const volatile void*) {}

// Keeps a test allocation from being optimised away.
char* volatile g_allocationSink = nullptr;

// The largest single allocation made while the call runs; 0 in a build without a sanitizer.
template <typename Call>
size_t largestAllocationDuring(Call call) {
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks &&
        __sanitizer_install_malloc_and_free_hooks(recordAllocation, recordFree) != 0;
    g_largestAllocation = 0;
    g_tracking = installed;
    call();
    g_tracking = false;
    return g_largestAllocation;
}

std::string segment(unsigned char marker, const std::vector<int>& data) {
    const size_t length = data.size() + 2;
    std::string bytes = {'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                         static_cast<char>(length & 0xFF)};
    for (int value : data) bytes += static_cast<char>(value);
    return bytes;
}

// A Huffman table (class 0 DC, 1 AC) with one code, of the given length, for symbol 0: a
// block of a flat picture costs one DC code and one end-of-block code.
std::string singleCodeTable(int tableClass, int codeLength) {
    std::vector<int> data = {tableClass << 4};
    for (int length = 1; length <= 16; ++length) data.push_back(length == codeLength ? 1 : 0);
    data.push_back(0);
    return segment(0xC4, data);
}

// A hand-made JPEG that declares a square picture, then `scanBytes` zero bytes of its first scan
// and nothing more: baseline (SOF0, one scan of every coefficient) or progressive (SOF2, a DC
// scan first). An end-of-block code of 8 bits makes each block cost 9 bits.
std::string handMadeJpeg(bool progressive, int side, int components, size_t scanBytes) {
    std::vector<int> quantTable(65, 1);
    quantTable[0] = 0;
    std::vector<int> frame = {8, side >> 8, side & 0xFF, side >> 8, side & 0xFF, components};
    std::vector<int> scan = {components};
    for (int c = 1; c <= components; ++c) {
        frame.insert(frame.end(), {c, 0x11, 0});
        scan.insert(scan.end(), {c, 0x00});
    }
    scan.insert(scan.end(), {0, progressive ? 0 : 63, 0});
    return std::string("\xFF\xD8") + segment(0xDB, quantTable) +
           segment(progressive ? 0xC2 : 0xC0, frame) + singleCodeTable(0, 1) +
           singleCodeTable(1, 8) + segment(0xDA, scan) + std::string(scanBytes, '\0');
}

// A PNG that declares a square RGBA picture and holds only its first rows.
void writeCutPng(const std::string& path, int side, int rows) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, side, side, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_flush(png, 1);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(side) * 4, 0x55);
    for (int i = 0; i < rows; ++i) png_write_row(png, row.data());
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// A grey PNG whose pixel at x in row y holds (x + y) % 251, interlaced (Adam7) or not, with
// the texts before its pixels.
void writeGreyPng(const std::string& path, int width, int height, bool interlaced,
                  std::vector<png_text> texts = {}) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_GRAY,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!texts.empty()) png_set_text(png, info, texts.data(), static_cast<int>(texts.size()));
    png_write_info(png, info);
    std::vector<std::vector<png_byte>> rows(static_cast<size_t>(height));
    std::vector<png_bytep> pointers;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) rows[y].push_back(static_cast<png_byte>((x + y) % 251));
        pointers.push_back(rows[y].data());
    }
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// A 64 x 64 grey PNG carrying, before its pixels, a plain text of textBytes bytes and a
// compressed one that inflates to inflatedBytes.
void writeTextLadenPng(const std::string& path, size_t textBytes, size_t inflatedBytes) {
    std::string plain(textBytes, 'x');
    std::string zeros(inflatedBytes, '0');
    std::vector<png_text> texts(2);
    texts[0].compression = PNG_TEXT_COMPRESSION_NONE;
    texts[0].key = const_cast<char*>("Comment");
    texts[0].text = plain.data();
    texts[0].text_length = plain.size();
    texts[1].compression = PNG_TEXT_COMPRESSION_zTXt;
    texts[1].key = const_cast<char*>("Description");
    texts[1].text = zeros.data();
    texts[1].text_length = zeros.size();
    writeGreyPng(path, 64, 64, false, texts);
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

// Headers that declare 16384 x 16384 over a few bytes of data, or data cut short: each is refused
// without allocating for the size it declares and without filling in what is missing.
TEST_F(ImageDecoderTest, HostileHeadersAreRefusedBeforeTheirSizeIsAllocated) {
    constexpr size_t kSmall = 64u * 1024 * 1024;
    const std::string baseline = m_dir.file("baseline.jpg");
    VLTest::writeFile(baseline, handMadeJpeg(false, Frame::kMaxSide, 3, 4));
    const std::string progressive = m_dir.file("progressive.jpg");
    VLTest::writeFile(progressive, handMadeJpeg(true, Frame::kMaxSide, 3, 4));
    // Large enough for the least data its size needs, but cut after a fifth of its blocks.
    const std::string cutBaseline = m_dir.file("cut.jpg");
    VLTest::writeFile(cutBaseline, handMadeJpeg(false, 4096, 1, 64 * 1024));
    const std::string png = m_dir.file("cut.png");
    writeCutPng(png, Frame::kMaxSide, 2);
    if (__sanitizer_install_malloc_and_free_hooks) {
        // The measure sees an allocation of the size it guards against.
        EXPECT_GE(largestAllocationDuring([&] {
                      auto buffer = std::make_unique<char[]>(kSmall);
                      g_allocationSink = buffer.get();
                  }),
                  kSmall);
    }
    for (const std::string& path : {baseline, progressive, cutBaseline, png}) {
        std::shared_ptr<GLRGBAFrame> frame;
        EXPECT_LT(largestAllocationDuring([&] { frame = loadImageFrame(path); }), kSmall) << path;
        EXPECT_EQ(frame, nullptr) << path;
    }
    // The same hand-made baseline file, whole, is a picture.
    const std::string whole = m_dir.file("whole.jpg");
    VLTest::writeFile(whole, handMadeJpeg(false, 64, 1, 64 * 64 / 64 * 9 / 8 + 1) + "\xFF\xD9");
    const auto frame = loadImageFrame(whole);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getWidth(), 64);
}

// A picture larger than it is shown is decoded smaller, its proportions kept, from a part of its
// pixels: a PNG every n-th pixel of every n-th row, a JPEG at a power-of-two fraction.
TEST_F(ImageDecoderTest, LargePicturesAreDecodedNoLargerThanTheyAreShown) {
    const std::string wide = m_dir.file("wide.png");
    writeGreyPng(wide, 9000, 7, false);
    const auto reduced = VLRender::Media::decodePngFile(wide, 4096);
    ASSERT_NE(reduced, nullptr);
    EXPECT_EQ(reduced->getWidth(), 3000);
    EXPECT_EQ(reduced->getHeight(), 3);
    // Pixel (x, y) of the result is the stored (3x, 3y), grey as RGB.
    const auto* pixels = reinterpret_cast<const uint8_t*>(reduced->getPixels());
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{100, 2}}) {
        const size_t at = (static_cast<size_t>(y) * 3000 + x) * 3;
        EXPECT_EQ(pixels[at], (3 * x + 3 * y) % 251) << x << ", " << y;
        EXPECT_EQ(pixels[at + 2], pixels[at]);
    }
    const auto whole = VLRender::Media::decodePngFile(wide);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->getWidth(), 9000);

    // Its rows come in passes: interlaced, it is only read whole, and refused when larger than
    // any picture is shown.
    const std::string interlaced = m_dir.file("interlaced.png");
    writeGreyPng(interlaced, 9000, 7, true);
    EXPECT_EQ(VLRender::Media::decodePngFile(interlaced, 4096), nullptr);
    const auto small = m_dir.file("small-interlaced.png");
    writeGreyPng(small, 40, 30, true);
    const auto fitting = VLRender::Media::decodePngFile(small, 4096);
    ASSERT_NE(fitting, nullptr);
    EXPECT_EQ(fitting->getWidth(), 40);
    // Within a box of 20 x 10, the height decides: every third pixel of every third row.
    for (const bool passes : {false, true}) {
        const std::string boxed = m_dir.file(passes ? "boxed-interlaced.png" : "boxed.png");
        writeGreyPng(boxed, 40, 30, passes);
        const auto reduced = VLRender::Media::decodePngFile(boxed, 20, 10);
        ASSERT_NE(reduced, nullptr) << passes;
        EXPECT_EQ(reduced->getWidth(), 14) << passes;
        EXPECT_EQ(reduced->getHeight(), 10) << passes;
        const auto* pixels = reinterpret_cast<const uint8_t*>(reduced->getPixels());
        EXPECT_EQ(pixels[(9 * 14 + 13) * 3], 3 * 13 + 3 * 9) << passes;
    }

    const std::string photo = m_dir.file("photo.jpg");
    VLTest::writeJpeg(photo, 8200, 16, 1, std::vector<uint8_t>(8200 * 16, 120));
    const auto quarter = loadImageFrame(photo, 4096);
    ASSERT_NE(quarter, nullptr);
    EXPECT_EQ(quarter->getWidth(), 2050);
    EXPECT_EQ(quarter->getHeight(), 4);
    EXPECT_NEAR(static_cast<uint8_t>(quarter->getPixels()[0]), 120, 2);
}

// A small picture's text chunks were read whole, and inflated, on the GUI thread: a 64 x 64 PNG
// with a text of 300 MB held 790 MB and 9.3 s. Text is skipped as it is read; a picture file
// past the size limit is not read at all.
TEST_F(ImageDecoderTest, TextChunksAndOversizedFilesCostTheReaderNothing) {
    constexpr size_t kText = 40u << 20;
    constexpr size_t kSmallHeap = 4u << 20;
    const std::string laden = m_dir.file("laden.png");
    writeTextLadenPng(laden, kText, kText);
    for (const auto& [name, read] :
         std::initializer_list<std::pair<const char*, std::function<bool()>>>{
             {"decode", [&] { return loadImageFrame(laden) != nullptr; }},
             {"probe", [&] {
                  return VLRender::Media::probeImageSize(laden) ==
                         VLRender::Media::PictureSize(64, 64);
              }}}) {
        bool readable = false;
        const VLTest::RunCost cost = VLTest::costOf([&, read = read] { readable = read(); });
        std::cout << "[ figures  ] " << name << " of a 64 x 64 PNG with 40 MB of text and 40 MB "
                  << "inflating: " << cost.time.count() << " ms, heap peak " << cost.heap / 1024
                  << " KB\n";
        EXPECT_TRUE(readable) << name;
        if (cost.heapMeasured) EXPECT_LT(cost.heap, kSmallHeap) << name;
    }

    // The same picture with zeros after its end, past the limit (a sparse file): refused
    // unread.
    const std::string oversized = m_dir.file("oversized.png");
    png("oversized.png",
        PngPicture{4, 4, PNG_COLOR_TYPE_GRAY, 8, std::vector<uint8_t>(16, 7), {}, {}});
    ASSERT_NE(loadImageFrame(oversized), nullptr);
    std::filesystem::resize_file(oversized, VLRender::Media::kMaxPictureFileBytes + 1);
    EXPECT_EQ(loadImageFrame(oversized), nullptr);
    EXPECT_EQ(VLRender::Media::probeImageSize(oversized), VLRender::Media::PictureSize(0, 0));
}
