/*
 * Tests text rendering with FreeTypeTextService: what is logged when no usable font is configured,
 * and what frames come back when there is one. The font path lives in the process-wide
 * VelorinService configuration, so each test sets it before init() or start() and TearDown clears
 * it again for the next. Most tests draw through the fixture's own service, while two start a full
 * context and use the service it owns.
 */
#include "io/velorin_service.h"
#include "render/context.h"
#include "render/media/gl_rgba_frame.h"
#include "render/text/free_type_text_service.h"
#include "render/text/text_element.h"
#include "render/text/text_line.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

using VLRender::Text::FreeTypeTextService;
using VLRender::Text::TextLine;

namespace {

const char* const kFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

class TextServiceTest : public VLTest::EngineFixture {
protected:
    void TearDown() override { setFontPath(""); }

    static void setFontPath(const std::string& path) {
        VLIO::VelorinService::instance().setConfig("FontPath", path.c_str());
    }

    // Counts messages, not occurrences: a message that holds the fragment twice still adds one.
    int logCount(const std::string& fragment) const {
        const auto lines = m_messages.messages();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
            return line.find(fragment) != std::string::npos;
        }));
    }

    std::shared_ptr<VLRender::Media::GLRGBAFrame> render(const std::string& text) {
        auto line = std::make_shared<TextLine>();
        line->setText(text);
        return m_service.renderText(line);
    }

    // Opaque black pixels of the frame inside the columns [left, right) and rows [top, bottom).
    static int blackPixels(const VLRender::Media::GLRGBAFrame& frame, int left, int top, int right,
                           int bottom) {
        int count = 0;
        const auto* pixels = reinterpret_cast<const unsigned char*>(frame.getPixels());
        // Clamping lets callers pass a region larger than the frame, such as a fixed right edge of
        // 40, without reading outside the pixel data.
        for (int y = std::max(top, 0); y < std::min(bottom, frame.getHeight()); ++y)
            for (int x = std::max(left, 0); x < std::min(right, frame.getWidth()); ++x) {
                // Four bytes per pixel and no padding between rows: in a frame 100 wide, pixel (3,
                // 2) starts at byte (2 * 100 + 3) * 4 = 812.
                const unsigned char* p = pixels + (y * frame.getWidth() + x) * 4;
                // The condition adds 1 or 0. Partly transparent edge pixels of a glyph fail it, so
                // the count is a lower bound on the ink and the tests compare it with modest
                // thresholds.
                count += p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 255;
            }
        return count;
    }

    FreeTypeTextService m_service;
};

}  // namespace

TEST_F(TextServiceTest, EveryContextStartWithoutAFontSaysSoOnce) {
    setFontPath("");
    auto context = std::make_shared<VLRender::Context>();
    ASSERT_TRUE(context->init(VLRender::Context::kOpenGLES2));
    context->start();
    // The count covers init() and start() together, so a second report from either would fail
    // here.
    EXPECT_EQ(logCount("no font defined"), 1);
    EXPECT_EQ(context->getTextService()->renderText(std::make_shared<TextLine>()), nullptr);
}

TEST_F(TextServiceTest, AFileThatIsNoFontIsReportedWithFreeTypesCodeAndThePath) {
    const std::string path = m_dir.file("not-a-font.ttf");
    VLTest::writeFile(path, "plain text, no glyphs here");
    setFontPath(path);
    EXPECT_FALSE(m_service.init());
    EXPECT_TRUE(logged("create font face failed:"));
    // The leading space checks that the path is set apart from whatever the message puts before
    // it.
    EXPECT_TRUE(logged(" " + path));
    // After a failed init() the service still accepts lines and answers with null instead of a
    // frame.
    EXPECT_EQ(render("x"), nullptr);
}

TEST_F(TextServiceTest, TheLinesOwnTextIsDrawnInBlack) {
    setFontPath(kFont);
    ASSERT_TRUE(m_service.init());
    const auto one = render("1");
    const auto chinese = render("中一华人民共和国");
    ASSERT_TRUE(one && chinese);
    EXPECT_EQ(one->getFormat(), VLRender::Media::Frame::kRGBA);
    // Eight characters against one digit: the width must grow with the text, and the factor of 4
    // leaves room for differing glyph widths.
    EXPECT_GT(chinese->getWidth(), 4 * one->getWidth());
    EXPECT_GT(blackPixels(*chinese, 0, 0, chinese->getWidth(), chinese->getHeight()), 100);
    EXPECT_EQ(render(""), nullptr);
}

TEST_F(TextServiceTest, ALinePast2000PixelsContinuesAtTheLeftOfTheNextLine) {
    setFontPath(kFont);
    ASSERT_TRUE(m_service.init());
    const auto single = render("M");
    const auto wrapped = render(std::string(60, 'M'));
    ASSERT_TRUE(single && wrapped);
    const int lineHeight = single->getHeight();
    // The two width checks bracket the break: a row is filled to within 40 pixels of the wrap
    // width before it ends, and it never outgrows the canvas. The height check then shows that a
    // second row exists.
    EXPECT_GT(wrapped->getWidth(), FreeTypeTextService::kWrapWidth - 40);
    EXPECT_LE(wrapped->getWidth(), VLRender::Text::GlyphCanvas::kWidth);
    EXPECT_GT(wrapped->getHeight(), lineHeight + TextLine::kDefaultLineSpacing);
    // The second line's first glyph, at the left below the first line.
    EXPECT_GT(blackPixels(*wrapped, 0, lineHeight + TextLine::kDefaultLineSpacing, 40,
                          wrapped->getHeight()),
              20);
}

TEST_F(TextServiceTest, ATextElementTakesTheSizeOfItsRenderedText) {
    setFontPath(kFont);
    auto context = std::make_shared<VLRender::Context>();
    ASSERT_TRUE(context->init(VLRender::Context::kOpenGLES2));
    context->start();
    VLRender::TextElement element(context);
    element.setFontSize(20);
    element.setText("共和国");
    ASSERT_NE(element.getFrame(), nullptr);
    EXPECT_EQ(element.getBounds(),
              VLCore::Rect(0, 0, static_cast<float>(element.getFrame()->getWidth()),
                           static_cast<float>(element.getFrame()->getHeight())));
    // A height under 40 shows that the font size of 20 took effect, as the bounds check alone
    // would hold at any size.
    EXPECT_LT(element.getBounds().height(), 40.0f);
}
