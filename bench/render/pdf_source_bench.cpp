// A document page turned into a frame, against MuPDF drawing the same page at the same size
// with nothing around it, taken in turns in one run: the source's own cost is the difference.
#include "render/media/frame.h"
#include "render/media/pdf_source.h"
#include "support/source_path.h"

#include <benchmark/benchmark.h>

#include <mupdf/fitz.h>

#include <chrono>

namespace {

// The letter page at twice its size in points, as a board document page is shown.
constexpr int kPageWidth = 1224;
constexpr int kPageHeight = 1584;

std::string fixture() {
    return VLTest::sourcePath("tests/data/media/letter.pdf");
}

// MuPDF's bare render: the page loaded, a new white pixmap, the page run into a draw device.
class BareMuPdf {
public:
    BareMuPdf() {
        m_context = fz_new_context(nullptr, nullptr, FZ_STORE_UNLIMITED);
        fz_register_document_handlers(m_context);
        m_document = fz_open_document(m_context, fixture().c_str());
    }
    ~BareMuPdf() {
        fz_drop_document(m_context, m_document);
        fz_drop_context(m_context);
    }

    void render() {
        fz_page* page = fz_load_page(m_context, m_document, 0);
        const fz_rect bounds = fz_bound_page(m_context, page);
        const fz_matrix scale =
            fz_scale(kPageWidth / (bounds.x1 - bounds.x0), kPageHeight / (bounds.y1 - bounds.y0));
        fz_pixmap* pixmap =
            fz_new_pixmap(m_context, fz_device_rgb(m_context), kPageWidth, kPageHeight, nullptr, 0);
        fz_clear_pixmap_with_value(m_context, pixmap, 0xff);
        fz_device* device = fz_new_draw_device(m_context, scale, pixmap);
        fz_run_page(m_context, page, device, fz_identity, nullptr);
        fz_close_device(m_context, device);
        benchmark::DoNotOptimize(fz_pixmap_samples(m_context, pixmap));
        fz_drop_device(m_context, device);
        fz_drop_pixmap(m_context, pixmap);
        fz_drop_page(m_context, page);
    }

private:
    fz_context* m_context = nullptr;
    fz_document* m_document = nullptr;
};

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

// Each iteration draws the page once through the source (the frame then given up, as the GL
// thread does once it has uploaded it) and once bare; wall milliseconds per page of each, and
// their ratio.
void BM_PdfPageAgainstBareMuPdf(benchmark::State& state) {
    auto source = std::make_shared<VLRender::Media::PDFSource>();
    if (!source->open(fixture())) return state.SkipWithError("fixture not opened");
    source->setTargetWidth(kPageWidth);
    source->setTargetHeight(kPageHeight);
    BareMuPdf bare;
    Millis sourceTime{0}, bareTime{0};
    for (auto _ : state) {
        const auto start = Clock::now();
        auto frame = source->renderPage(0);
        benchmark::DoNotOptimize(frame.get());
        frame.reset();
        const auto rendered = Clock::now();
        bare.render();
        bareTime += Clock::now() - rendered;
        sourceTime += rendered - start;
    }
    const auto pages = static_cast<double>(state.iterations());
    state.counters["source_ms_per_page"] = sourceTime.count() / pages;
    state.counters["bare_ms_per_page"] = bareTime.count() / pages;
    state.counters["source_over_bare"] = sourceTime / bareTime;
}
BENCHMARK(BM_PdfPageAgainstBareMuPdf)->Unit(benchmark::kMillisecond);

}  // namespace
