#include "render/media/pdf_source.h"
#include "render/media/gl_rgba_frame.h"
#include "support/pdf_writer.h"
#include "support/source_path.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace VLRender::Media;

namespace {

struct PageBoxes {
    const char* mediaBox;
    const char* cropBox;  // "" for none
    int rotate;
};

// A one-page PDF whose page has the given boxes and rotation, with filled and stroked paths
// whose slanted edges the rasteriser has to anti-alias.
std::string onePagePdf(const PageBoxes& boxes) {
    const std::string content =
        "1 0 0 RG 0 0 1 rg 3 w 20 30 m 400 700 l 500 100 l h B "
        "0 0.6 0 rg 100.3 100.6 200.2 150.1 re f "
        "0 0 0 RG 0.7 w 50 780 m 300 20 500 820 550 40 c S";
    std::string page = std::string("<< /Type /Page /Parent 2 0 R /MediaBox [") + boxes.mediaBox +
                       "] /Contents 4 0 R";
    if (*boxes.cropBox) page += std::string(" /CropBox [") + boxes.cropBox + "]";
    if (boxes.rotate) page += " /Rotate " + std::to_string(boxes.rotate);
    page += " >>";
    return VLTest::pdfDocument({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        page,
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
    });
}

struct Picture {
    int width = 0;
    int height = 0;
    std::string rgb;
};

// MuPDF's command-line renderer stretching the page to width x height in RGB (-f: both sides
// exactly, as the source does), read back from its binary PPM output.
Picture mutoolDraw(const VLTest::TempDir& dir, const std::string& pdf, int width, int height) {
    const std::string out = dir.file("mutool.pnm");
    const std::string command = "mutool draw -q -c rgb -f -w " + std::to_string(width) + " -h " +
                                std::to_string(height) + " -o " + out + " " + pdf + " 2>/dev/null";
    Picture picture;
    if (std::system(command.c_str()) != 0) return picture;
    std::istringstream ppm(VLTest::readFile(out));
    std::string magic;
    int maximum = 0;
    ppm >> magic >> picture.width >> picture.height >> maximum;
    ppm.get();
    if (magic != "P6" || maximum != 255) return Picture();
    picture.rgb.assign(std::istreambuf_iterator<char>(ppm), {});
    return picture;
}

size_t differingPixels(const std::string& a, const std::string& b) {
    if (a == b) return 0;
    size_t differing = 0;
    for (size_t i = 0; i + 2 < a.size(); i += 3)
        differing += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    return differing;
}

}  // namespace

// Page boxes of fractional points, shifted origins and rotations: the frame has exactly the
// asked size and the pixels MuPDF's own renderer draws for that size.
TEST(PdfSourcePages, AnyPageBoxFillsExactlyTheAskedSizeAsMutoolDrawsIt) {
    const struct {
        const char* name;
        PageBoxes boxes;
        int width;
        int height;
    } cases[] = {
        {"letter", {"0 0 612 792", "", 0}, 612, 792},
        {"A4", {"0 0 595.28 841.89", "", 0}, 1224, 1584},
        {"shifted origin", {"10.3 20.7 622.6 811.2", "", 0}, 612, 792},
        {"crop box", {"0 0 612 792", "5.5 7.25 600.75 785.5", 0}, 612, 792},
        {"A4 rotated 90", {"0 0 595.28 841.89", "", 90}, 612, 792},
        {"negative origin rotated 270", {"-30.5 -12.25 401.1 588.8", "", 270}, 457, 301},
        {"crop box rotated 180, odd size", {"0 0 612 792", "33.3 44.4 555.5 666.6", 180}, 301, 457},
    };
    VLTest::TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.file("page.pdf");
        VLTest::writeFile(path, onePagePdf(c.boxes));
        PDFSource source;
        ASSERT_TRUE(source.open(path)) << c.name;
        source.setTargetWidth(static_cast<float>(c.width));
        source.setTargetHeight(static_cast<float>(c.height));
        const auto frame = std::dynamic_pointer_cast<GLRGBAFrame>(source.renderPage(0));
        ASSERT_NE(frame, nullptr) << c.name;
        ASSERT_EQ(frame->getWidth(), c.width) << c.name;
        ASSERT_EQ(frame->getHeight(), c.height) << c.name;

        const Picture expected = mutoolDraw(dir, path, c.width, c.height);
        ASSERT_EQ(expected.width, c.width) << c.name;
        ASSERT_EQ(expected.height, c.height) << c.name;
        const std::string ours(frame->getPixels(), frame->getPixelBytes());
        ASSERT_EQ(ours.size(), expected.rgb.size()) << c.name;
        EXPECT_EQ(differingPixels(ours, expected.rgb), 0u) << c.name;
        EXPECT_NE(ours, std::string(ours.size(), '\xff')) << c.name << ": nothing drawn";
    }
}

// A frame gives its buffer back once the GL thread is done with it (released here as the GL
// thread does; uploading is the GL test's part); a page drawn again at that size draws into it.
TEST(PdfSourcePages, ARepeatedSizeDrawsIntoTheBufferTheLastFrameGaveBack) {
    PDFSource source;
    ASSERT_TRUE(source.open(VLTest::sourcePath("tests/data/media/letter.pdf")));
    source.setTargetWidth(306);
    source.setTargetHeight(396);
    auto first = std::dynamic_pointer_cast<GLRGBAFrame>(source.renderPage(0));
    ASSERT_NE(first, nullptr);
    const char* buffer = first->getPixels();
    const std::string picture(buffer, first->getPixelBytes());
    first->release();
    EXPECT_EQ(first->getPixels(), nullptr);

    auto second = std::dynamic_pointer_cast<GLRGBAFrame>(source.renderPage(0));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getPixels(), buffer);
    EXPECT_EQ(std::string(second->getPixels(), second->getPixelBytes()), picture);

    // A frame still holding its buffer keeps it: the next one gets another.
    auto third = std::dynamic_pointer_cast<GLRGBAFrame>(source.renderPage(0));
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third->getPixels(), buffer);
    EXPECT_EQ(std::string(second->getPixels(), second->getPixelBytes()), picture);

    // A destroyed frame gives back too; a buffer of another size is not taken.
    second.reset();
    source.setTargetWidth(153);
    source.setTargetHeight(198);
    const auto smaller = std::dynamic_pointer_cast<GLRGBAFrame>(source.renderPage(0));
    ASSERT_NE(smaller, nullptr);
    EXPECT_NE(smaller->getPixels(), buffer);
    EXPECT_EQ(smaller->getPixelBytes(), 153u * 198u * 3u);
    source.setTargetWidth(306);
    source.setTargetHeight(396);
    const auto again = std::dynamic_pointer_cast<GLRGBAFrame>(source.renderPage(0));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getPixels(), buffer);

    // Frames outliving their closed source free their buffers themselves.
    source.close();
    third.reset();
}
