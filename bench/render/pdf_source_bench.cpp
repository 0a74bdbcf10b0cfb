// A document page turned into a frame, against MuPDF drawing the same page at the same size
// with nothing around it: the source's own cost is the difference.
#include "render/media/frame.h"
#include "render/media/pdf_source.h"
#include "support/source_path.h"

#include <benchmark/benchmark.h>

#include <mupdf/fitz.h>

namespace {

// The letter page at twice its size in points, as a board document page is shown.
constexpr int kWidth = 1224;
constexpr int kHeight = 1584;

std::string fixture() {
    return VLTest::sourcePath("tests/data/media/letter.pdf");
}

void BM_PdfSourceRenderPage(benchmark::State& state) {
    auto source = std::make_shared<VLRender::Media::PDFSource>();
    if (!source->open(fixture())) return state.SkipWithError("fixture not opened");
    source->setTargetWidth(kWidth);
    source->setTargetHeight(kHeight);
    for (auto _ : state) {
        auto frame = source->renderPage(0);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_PdfSourceRenderPage)->Unit(benchmark::kMillisecond);

void BM_MuPdfBareRender(benchmark::State& state) {
    fz_context* context = fz_new_context(nullptr, nullptr, FZ_STORE_UNLIMITED);
    fz_register_document_handlers(context);
    fz_document* document = fz_open_document(context, fixture().c_str());
    for (auto _ : state) {
        fz_page* page = fz_load_page(context, document, 0);
        const fz_rect bounds = fz_bound_page(context, page);
        const fz_matrix scale =
            fz_scale(kWidth / (bounds.x1 - bounds.x0), kHeight / (bounds.y1 - bounds.y0));
        fz_pixmap* pixmap =
            fz_new_pixmap_from_page(context, page, scale, fz_device_rgb(context), 0);
        benchmark::DoNotOptimize(fz_pixmap_samples(context, pixmap));
        fz_drop_pixmap(context, pixmap);
        fz_drop_page(context, page);
    }
    fz_drop_document(context, document);
    fz_drop_context(context);
}
BENCHMARK(BM_MuPdfBareRender)->Unit(benchmark::kMillisecond);

}  // namespace
