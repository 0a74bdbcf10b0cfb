#include "render/view/text_content_view.h"

#include "core/datamodel/office_widget.h"
#include "core/datamodel/text_widget.h"
#include "support/app_notify_recorder.h"
#include "support/board_json.h"
#include "support/engine_fixture.h"
#include "support/image_writer.h"

#include <gtest/gtest.h>

#include <algorithm>

using VLRender::View::TextContentView;

namespace {

constexpr int kPngRgb = 2;  // PNG_COLOR_TYPE_RGB

int pictureRequests() {
    const auto calls = VLTest::appNotifications();
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
        return call.rfind("notify_text_block_event(", 0) == 0;
    }));
}

void writePicture(const std::string& path) {
    VLTest::PngPicture picture;
    picture.width = 2;
    picture.height = 2;
    picture.colorType = kPngRgb;
    picture.rows.assign(2 * 2 * 3, 90);
    VLTest::writePng(path, picture);
}

class TextViews : public VLTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        VLTest::clearAppNotifications();
        m_widget->setId(VLCore::Guid(VLTest::idText(7)));
        m_widget->setParentId(VLCore::Guid(VLTest::idText(1)));
        m_widget->setText("abc");
        m_widget->setTextColor("#ff000000");
        m_widget->setBgColor("#fff2f2f2");
        m_widget->setFontSize(20);
    }

    std::shared_ptr<VLCore::DataModel::TextWidget> m_widget =
        std::make_shared<VLCore::DataModel::TextWidget>();
};

}  // namespace

TEST(TextPictureName, IsTheLowerCaseMd5OfTheContentWithPng) {
    const struct {
        const char* text;
        const char* textColor;
        const char* bgColor;
        int fontSize;
        const char* name;
    } cases[] = {
        // Key "abc#ff000000#fff2f2f220".
        {"abc", "#ff000000", "#fff2f2f2", 20, "7f812b437c31da4042eac7352c4137c2.png"},
        // Only the font size differs.
        {"abc", "#ff000000", "#fff2f2f2", 21, "8727a5e43698ae68e51a3022427c5b29.png"},
        // The parts are joined without separators: another split of the same key.
        {"abc#ff000000", "", "#fff2f2f2", 20, "7f812b437c31da4042eac7352c4137c2.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextContentView::pictureName(c.text, c.textColor, c.bgColor, c.fontSize), c.name)
            << c.text << " " << c.fontSize;
}

TEST_F(TextViews, AMissingPictureIsAskedForOncePerContentAndLoadedOnceItExists) {
    auto view = std::make_shared<TextContentView>(nullptr);
    view->bindWidget(m_widget);
    view->refreshPicture();
    view->refreshPicture();
    EXPECT_FALSE(view->isPictureReady());
    ASSERT_EQ(VLTest::appNotifications(),
              std::vector<std::string>{"notify_text_block_event(" + VLTest::idText(7) +
                                       ",abc,#ff000000,#fff2f2f2,20,1," + VLTest::idText(1) + ")"})
        << "asked once, not on every frame";
    EXPECT_TRUE(logged("   white   md5     7f812b437c31da4042eac7352c4137c2.png"));

    // New content names another picture, which is asked for in turn.
    view->updateText("#fff2f2f2", "#ff000000", "abc", 21, false);
    view->refreshPicture();
    view->refreshPicture();
    EXPECT_EQ(pictureRequests(), 2);
    EXPECT_EQ(m_widget->getFontSize(), 21);

    // A file that does not decode is looked at again; once it does, the picture is shown.
    const std::string path = m_dir.file("8727a5e43698ae68e51a3022427c5b29.png");
    VLTest::writeFile(path, "not a picture");
    view->refreshPicture();
    EXPECT_FALSE(view->isPictureReady());
    writePicture(path);
    view->refreshPicture();
    EXPECT_TRUE(view->isPictureReady());
    EXPECT_EQ(pictureRequests(), 2);
}

TEST_F(TextViews, TheBlockFollowsTheContentViewsBounds) {
    auto view = std::make_shared<TextContentView>(nullptr);
    view->setBounds(VLCore::Rect(1, 2, 3, 4));
    view->bindWidget(m_widget);
    view->setBounds(VLCore::Rect(0, 80, 300, 120));
    EXPECT_EQ(m_widget->getBounds(), VLCore::Rect(0, 80, 300, 120));
    EXPECT_EQ(view->getTextWidget(), m_widget);

    // Any other widget leaves the view unbound: it asks for nothing.
    view->bindWidget(std::make_shared<VLCore::DataModel::OfficeWidget>());
    EXPECT_EQ(view->getTextWidget(), nullptr);
    view->refreshPicture();
    EXPECT_EQ(pictureRequests(), 0);
}
