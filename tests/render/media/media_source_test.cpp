/*
 * Takes image and PDF sources through binding, loading, status reports and rendering. A helper
 * registers a record in the process-wide resource service and, when wanted, puts a file named
 * after an MD5 in the test's cache folder; the test then binds a source by the record's id and
 * follows its state. Requests for downloads are observed through the captured messages. The last
 * test needs no records and opens PDF files by path.
 */
#include "cache/resource_convert_info.h"
#include "cache/resource_info.h"
#include "cache/resource_service.h"
#include "core/guid.h"
#include "render/media/gl_rgba_frame.h"
#include "render/media/image_source.h"
#include "render/media/pdf_source.h"
#include "support/engine_fixture.h"
#include "support/image_writer.h"
#include "support/source_path.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace VLRender::Media;
using VLCache::ResourceInfo;

namespace {

// Fixed strings, not digests of the files' bytes: they only have to match between a record and the
// name of its cache file, MD5 plus extension.
constexpr const char* kMediaMd5 = "0123456789abcdef0123456789abcdef";
constexpr const char* kPdfMd5 = "fedcba9876543210fedcba9876543210";
constexpr int kMediaPngRgb = 2;  // PNG_COLOR_TYPE_RGB

// Sources bound to records of the resource table, with the engine's cache folder as the test's.
class MediaSourceTest : public VLTest::EngineFixture {
protected:
    // The service is a singleton, so records added by one test would still be there for the next.
    void TearDown() override { VLCache::ResourceService::instance().clear(); }

    // A picture on the file server (status 4), in the cache when asked.
    std::shared_ptr<ResourceInfo> imageResource(int status, bool cached) {
        // Each record gets a fresh id but the same MD5, so the pictures made here share one cache
        // file: writing it for one record makes it present for the others too.
        auto resource = std::make_shared<ResourceInfo>(VLCore::newGuid().str(), "photo.png",
                                                       "photo.png", kMediaMd5, false);
        resource->setStatus(status);
        VLCache::ResourceService::instance().addResource(resource);
        if (cached) {
            VLTest::PngPicture picture;
            picture.width = 4;
            picture.height = 4;
            picture.colorType = kMediaPngRgb;
            picture.rows.assign(4 * 4 * 3, 200);
            VLTest::writePng(m_dir.file(std::string(kMediaMd5) + ".png"), picture);
        }
        return resource;
    }

    // An office document converted to the letter-sized fixture PDF, shown 1584 pixels high.
    std::shared_ptr<ResourceInfo> convertedDocument() {
        // The record carries one MD5 and its conversion another. Only the PDF under the
        // conversion's MD5 is put in the cache, so a source can open this record only by way of
        // the convert info.
        auto resource = std::make_shared<ResourceInfo>(VLCore::newGuid().str(), "report.docx",
                                                       "report.docx", kMediaMd5, false);
        auto converted = std::make_shared<VLCache::ResourceConvertInfo>();
        converted->name = "report.pdf";
        converted->md5 = kPdfMd5;
        converted->type = "pdf";
        converted->width = 1224;
        converted->height = 1584;
        resource->setConvertInfo(converted);
        VLCache::ResourceService::instance().addResource(resource);
        std::filesystem::copy_file(VLTest::sourcePath("tests/data/media/letter.pdf"),
                                   m_dir.file(std::string(kPdfMd5) + ".pdf"));
        return resource;
    }

    // Counts over the whole test so far, not since the last call, so expected values are running
    // totals. Each comparison adds 0 or 1.
    int downloadsAsked() const {
        int count = 0;
        for (const auto& line : m_messages.messages())
            count += line.find("download requested:") != std::string::npos;
        return count;
    }
};

}  // namespace

TEST_F(MediaSourceTest, BindingLoadingAndStatusReports) {
    // A cached picture is present at binding and opened by load.
    auto cached = std::make_shared<ImageSource>();
    ASSERT_TRUE(
        cached->bindResource(imageResource(VLCache::kStatusSuccess, true)->getResourceId()));
    EXPECT_EQ(cached->getState(), BaseSource::kPresent);
    EXPECT_EQ(cached->getFrame(), nullptr);
    EXPECT_TRUE(cached->load());
    EXPECT_EQ(cached->getState(), BaseSource::kReady);
    ASSERT_NE(cached->getFrame(), nullptr);
    EXPECT_EQ(cached->getFrame()->getWidth(), 4);
    EXPECT_EQ(downloadsAsked(), 0);

    // A file still uploading is awaited; the reports then move the state.
    const std::filesystem::path picture = m_dir.file(std::string(kMediaMd5) + ".png");
    // The next record has the same MD5, so with this file left in place binding would find the
    // picture instead of waiting for it.
    std::filesystem::remove(picture);
    const auto uploading = imageResource(VLCache::kStatusUploading, false);
    auto waiting = std::make_shared<ImageSource>();
    ASSERT_TRUE(waiting->bindResource(uploading->getResourceId()));
    EXPECT_EQ(waiting->getState(), BaseSource::kWaiting);
    EXPECT_EQ(downloadsAsked(), 0);
    // The rows are applied in order to one source. Success with no cached file asks for the
    // download and keeps waiting; the four later reports leave the total at 1, and a failed source
    // goes back to waiting once a download is reported.
    const struct {
        int status;
        int state;
        int downloads;
    } reports[] = {
        {VLCache::kStatusSuccess, BaseSource::kWaiting, 1},
        {VLCache::kStatusLocal, BaseSource::kPresent, 1},
        {VLCache::kStatusFail, BaseSource::kFailed, 1},
        {VLCache::kStatusDownloading, BaseSource::kWaiting, 1},
        {VLCache::kStatusUploading, BaseSource::kWaiting, 1},
    };
    for (const auto& r : reports) {
        uploading->notifyStatus(r.status, 0, 0.0f, 0);
        EXPECT_EQ(waiting->getState(), r.state) << r.status;
        EXPECT_EQ(downloadsAsked(), r.downloads) << r.status;
    }

    // Ready on the server: the download is asked for at binding; a failed one fails at once.
    auto ready = std::make_shared<ImageSource>();
    ASSERT_TRUE(
        ready->bindResource(imageResource(VLCache::kStatusSuccess, false)->getResourceId()));
    EXPECT_EQ(ready->getState(), BaseSource::kWaiting);
    // One request from the success report above and one from this binding.
    EXPECT_EQ(downloadsAsked(), 2);
    auto failed = std::make_shared<ImageSource>();
    ASSERT_TRUE(failed->bindResource(imageResource(VLCache::kStatusFail, false)->getResourceId()));
    EXPECT_EQ(failed->getState(), BaseSource::kFailed);

    // No record has this new id, so binding fails and load has nothing to open.
    auto unbound = std::make_shared<ImageSource>();
    EXPECT_FALSE(unbound->bindResource(VLCore::newGuid()));
    EXPECT_FALSE(unbound->load());
    EXPECT_EQ(unbound->getState(), BaseSource::kWaiting) << "an image waits until it is bound";
    EXPECT_EQ(unbound->getResourceId(), "");
}

TEST_F(MediaSourceTest, APageIsStretchedToTheTargetAndCappedAt4096) {
    auto source = std::make_shared<PDFSource>();
    ASSERT_TRUE(source->bindResource(convertedDocument()->getResourceId()));
    EXPECT_EQ(source->getState(), BaseSource::kPresent);
    ASSERT_TRUE(source->load());
    EXPECT_TRUE(source->isOfficeDocument());
    EXPECT_EQ(source->getPageCount(), 1);

    // A side of 0 falls back to the converted size, and each side is settled on its own. In the
    // second row the width 10000 is capped at 4096 while the height stays 1584, so the page is
    // stretched about 6.7 times across and 2 times down.
    const struct {
        float targetWidth;
        float targetHeight;
        int width;
        int height;
    } cases[] = {
        {1224, 0, 1224, 1584},  // 612 x 792 points at scale (2, 2)
        {10000, 0, 4096, 1584},
        {306, 396, 306, 396},
        {0, 0, 1224, 1584},  // the converted size
    };
    for (const auto& c : cases) {
        source->setTargetWidth(c.targetWidth);
        source->setTargetHeight(c.targetHeight);
        const auto frame = source->renderPage(0);
        ASSERT_NE(frame, nullptr) << c.targetWidth;
        EXPECT_EQ(frame->getWidth(), c.width) << c.targetWidth;
        EXPECT_EQ(frame->getHeight(), c.height) << c.targetWidth;
        EXPECT_EQ(frame->getFormat(), Frame::kRGB);
    }
    // Page indexes start at 0, so index 1 is past the end of this one-page document.
    EXPECT_EQ(source->renderPage(1), nullptr);
    EXPECT_EQ(source->getCurrentPage(), 1);
    source->close();
    EXPECT_EQ(source->renderPage(0), nullptr);
}

// One source goes through two failed opens, with a close between them, before the last open
// succeeds, so a failure must leave it usable.
TEST_F(MediaSourceTest, DocumentsMuPDFCannotOpenAndDocumentScripts) {
    auto source = std::make_shared<PDFSource>();
    EXPECT_FALSE(source->open(VLTest::sourcePath("tests/data/probe/truncated.pdf")));
    EXPECT_FALSE(source->isOpen());
    source->close();
    EXPECT_FALSE(source->open(m_dir.file("missing.pdf")));

    ASSERT_TRUE(source->open(VLTest::sourcePath("tests/data/media/opening_script.pdf")));
    EXPECT_FALSE(source->runsDocumentScripts());
    source->setTargetWidth(306);
    source->setTargetHeight(396);
    EXPECT_NE(source->getFrame(), nullptr);
}
