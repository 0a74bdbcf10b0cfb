/*
 * Follows one PDF page from its source to the screen and checks it at each stage: the frame's
 * bytes against a direct MuPDF rendering, then the drawn surface against those bytes. The pixels
 * are copied before drawing because the upload takes the frame's buffer away; a second rendering
 * then has to land at the same address.
 */
#include "core/rect.h"
#include "render/gl/gl_image_element.h"
#include "render/media/gl_rgba_frame.h"
#include "render/media/pdf_source.h"
#include "support/gl_render_fixture.h"
#include "support/source_path.h"

#include <gtest/gtest.h>

#include <mupdf/fitz.h>

#include <cstdlib>
#include <vector>

using namespace VLRender;

namespace {

// Page sized 77 x 100: the letter page at a scale under 1:1 that fits the test surface.
constexpr int kPageWidth = 77;
constexpr int kPageHeight = 100;

// MuPDF's own rendering of the fixture's first page at that size, packed RGB rows.
std::vector<unsigned char> referenceRendering(const std::string& path, int width, int height) {
    std::vector<unsigned char> rgb;
    fz_context* context = fz_new_context(nullptr, nullptr, FZ_STORE_UNLIMITED);
    fz_register_document_handlers(context);
    fz_document* document = fz_open_document(context, path.c_str());
    fz_page* page = fz_load_page(context, document, 0);
    const fz_rect bounds = fz_bound_page(context, page);
    // The sides are scaled separately: 77 / 612 is about 0.1258 and 100 / 792 about 0.1263, so one
    // common factor would not fit both sides exactly.
    const fz_matrix scale =
        fz_scale(width / (bounds.x1 - bounds.x0), height / (bounds.y1 - bounds.y0));
    fz_pixmap* pixmap = fz_new_pixmap_from_page(context, page, scale, fz_device_rgb(context), 0);
    const unsigned char* samples = fz_pixmap_samples(context, pixmap);
    // Rows are copied one by one since the stride may exceed 3 * width, and padding bytes would
    // break the comparison.
    for (int y = 0; y < fz_pixmap_height(context, pixmap); ++y)
        rgb.insert(rgb.end(), samples + y * fz_pixmap_stride(context, pixmap),
                   samples + y * fz_pixmap_stride(context, pixmap) + 3 * width);
    // Dropped in reverse order, the context last because the other drops need it.
    fz_drop_pixmap(context, pixmap);
    fz_drop_page(context, page);
    fz_drop_document(context, document);
    fz_drop_context(context);
    return rgb;
}

using PdfSourceGLTest = VLTest::GLRenderFixture;

}  // namespace

TEST_F(PdfSourceGLTest, APageFrameIsMuPDFsRenderingAndDrawsOneToOne) {
    const std::string path = VLTest::sourcePath("tests/data/media/letter.pdf");
    auto source = std::make_shared<Media::PDFSource>();
    ASSERT_TRUE(source->open(path));
    source->setTargetWidth(kPageWidth);
    source->setTargetHeight(kPageHeight);
    auto frame = std::dynamic_pointer_cast<Media::GLRGBAFrame>(source->renderPage(0));
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->getWidth(), kPageWidth);
    ASSERT_EQ(frame->getHeight(), kPageHeight);
    const auto* pixels = reinterpret_cast<const unsigned char*>(frame->getPixels());
    const std::vector<unsigned char> ours(pixels, pixels + 3 * kPageWidth * kPageHeight);
    ASSERT_EQ(ours, referenceRendering(path, kPageWidth, kPageHeight));

    start(Context::kOpenGLES2);
    GL::GLImageElement image(m_context);
    image.setBounds(VLCore::Rect(0, 0, kPageWidth, kPageHeight));
    image.setFrame(frame);
    image.render(m_world);
    image.render(m_world);
    // Samples every third pixel both ways, 26 x 34 in all. Sample (3, 6) is compared with the
    // three bytes of ours from (6 * 77 + 3) * 3 = 1395 on, and a channel may differ by at most 2.
    int worst = 0;
    for (int y = 0; y < kPageHeight; y += 3)
        for (int x = 0; x < kPageWidth; x += 3) {
            const auto shown = m_gl.pixel(x, y);
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(shown[c] - ours[(y * kPageWidth + x) * 3 + c]));
        }
    EXPECT_LE(worst, 2);
    // The page is not blank: the red box and the black text are in it.
    EXPECT_NE(ours, std::vector<unsigned char>(ours.size(), 255));

    // The upload gave the buffer back: the page drawn again at that size draws into it.
    EXPECT_EQ(frame->getPixels(), nullptr);
    // The first frame is still held here, so it was the upload and not its destruction that
    // returned the buffer. From here on pixels serves only as an address to compare.
    const auto again = std::dynamic_pointer_cast<Media::GLRGBAFrame>(source->renderPage(0));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getPixels(), reinterpret_cast<const char*>(pixels));
}
