/*
 * Exercises text blocks without GL: how a picture's file name follows from the content, when a
 * missing picture is asked for, how bounds reach the widget, and how a drag becomes a manipulation
 * action. The picture tests call refreshPicture by hand in place of frames and watch two counters,
 * the recorded application calls and the context's render requests. The drag test feeds touches to
 * the view and then reads the packets that the recording session received. They share one widget,
 * whose content is set anew before each test.
 */
#include "render/view/text_view.h"

#include "core/datamodel/office_widget.h"
#include "core/datamodel/page.h"
#include "core/datamodel/text_widget.h"
#include "core/hub/channel_board.h"
#include "render/context.h"
#include "render/gesture/gesture_kind.h"
#include "render/gesture/single_touch_info.h"
#include "render/view/text_content_view.h"
#include "support/app_notify_recorder.h"
#include "support/board_json.h"
#include "support/eventually.h"
#include "support/image_writer.h"
#include "support/recording_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

using nlohmann::json;
using VLRender::Gesture::SingleTouchInfo;
using VLRender::View::TextContentView;
using VLRender::View::TextView;

namespace {

constexpr int kPngRgb = 2;  // PNG_COLOR_TYPE_RGB

int pictureRequests() {
    const auto calls = VLTest::appNotifications();
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        return call.rfind("notify_text_block_event(", 0) == 0;
    }));
}

// The drag test uses state 0 for the press, 1 for a move and 2 for the release.
SingleTouchInfo touch(int state, float x, float y, int pointerId) {
    SingleTouchInfo info;
    info.state = state;
    info.point = VLCore::Point(x, y, 0.5f);
    info.pointerId = pointerId;
    return info;
}

void writePicture(const std::string& path) {
    VLTest::PngPicture picture;
    picture.width = 2;
    picture.height = 2;
    picture.colorType = kPngRgb;
    // Three bytes for each of the 2 x 2 pixels, 12 in all. The tests need a file that decodes, not
    // a certain colour.
    picture.rows.assign(2 * 2 * 3, 90);
    VLTest::writePng(path, picture);
}

class TextViews : public VLTest::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // Drops what was recorded earlier, so the tests can compare exact counts and whole lists.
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

// Pins the naming rule, since the view finds a picture by this name alone. Text, text colour,
// background colour and the decimal font size are joined in that order, so changing the order or
// the format would miss files already written under the old names.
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
    const auto context = std::make_shared<VLRender::Context>();
    auto view = std::make_shared<TextContentView>(context);
    view->bindWidget(m_widget);
    view->refreshPicture();
    view->refreshPicture();
    EXPECT_FALSE(view->isPictureReady());
    // The whole list is compared, so a second request or any other call fails as well. The 1 after
    // the font size marks a request for a missing picture; the font buttons send 2 there and the
    // edit button 0.
    ASSERT_EQ(VLTest::appNotifications(),
              std::vector<std::string>{"notify_text_block_event(" + VLTest::idText(7) +
                                       ",abc,#ff000000,#fff2f2f2,20,1," + VLTest::idText(1) + ")"})
        << "asked once, not on every frame";
    EXPECT_TRUE(logged("   white   md5     7f812b437c31da4042eac7352c4137c2.png"));

    // New content names another picture, which is asked for in turn.
    view->updateText("#fff2f2f2", "#ff000000", "abc", 21, false);
    // The first refresh sends the request for size 21, the second must stay silent. updateText
    // takes the background colour before the text colour, the reverse of pictureName.
    view->refreshPicture();
    view->refreshPicture();
    EXPECT_EQ(pictureRequests(), 2);
    EXPECT_EQ(m_widget->getFontSize(), 21);

    // The missing file is not looked for on every frame, only after a notice that the
    // application wrote a picture. A file that does not decode is looked at again once it
    // changed; once it decodes, the picture is shown. Pictures are decoded off this thread:
    // each delivery asks for a frame.
    const std::string path = m_dir.file("8727a5e43698ae68e51a3022427c5b29.png");
    // The name for size 21 from the table above. The content is no PNG, so the first decode has to
    // fail.
    VLTest::writeFile(path, "not a picture");
    // Reference for the checks below: a delivered decode, failed or not, raises the count by one.
    const auto asked = context->getRenderRequestCount();
    // A second of frames without a notice: the file written meanwhile is never decoded.
    for (int frame = 0; frame < 60; ++frame) {
        view->refreshPicture();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    EXPECT_EQ(context->getRenderRequestCount(), asked) << "looked for without a notice";
    TextContentView::pictureWritten();
    // One refresh after the notice starts the decode. The wait then only reads the counter, so the
    // single delivery can be told from later attempts.
    view->refreshPicture();
    ASSERT_TRUE(VLTest::eventually([&] { return context->getRenderRequestCount() > asked; }));
    view->refreshPicture();
    view->refreshPicture();
    EXPECT_FALSE(view->isPictureReady());
    EXPECT_EQ(context->getRenderRequestCount(), asked + 1) << "the same file is not decoded again";
    // Replaces the bad file under the same name. The change of the file and the new notice
    // together let it be decoded again.
    writePicture(path);
    TextContentView::pictureWritten();
    EXPECT_TRUE(VLTest::eventually([&] {
        view->refreshPicture();
        return view->isPictureReady();
    }));
    // Still the two requests from before: neither the file that failed nor the one that loaded led
    // to another.
    EXPECT_EQ(pictureRequests(), 2);
}

TEST_F(TextViews, TheBlockFollowsTheContentViewsBounds) {
    auto view = std::make_shared<TextContentView>(nullptr);
    // Set while no widget is bound; the view must accept this without one. Only the bounds set
    // after binding are expected on the widget.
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

TEST_F(TextViews, ADragMovesTheBlockByThePointersDisplacementAsOneManipulation) {
    auto page = VLTest::numberedPage(1, 1);
    page->addWidget(m_widget);
    // The block has to sit on the board's current page for its drag to be sent as an action on it.
    VLCore::getChannelBoard()->setCurrentPage(page);
    auto view = std::make_shared<TextView>(nullptr);
    ASSERT_TRUE(view->bindWidget(m_widget));
    EXPECT_EQ(view->getWidgetKind(), 4);
    EXPECT_TRUE(view->isGestureRegistered(VLCore::kEditInk, VLRender::kGestureSingleTouch));
    EXPECT_FALSE(view->isGestureRegistered(VLCore::kEditInk, VLRender::kGestureManipulation))
        << "text blocks move by the drag only";

    const struct {
        SingleTouchInfo info;
        float x, y;  // the block's translation afterwards
    } steps[] = {
        {touch(0, 100, 100, 1), 0, 0},     // pointer 1 grabs the block
        {touch(1, 130, 90, 1), 30, -10},   // and moves it by its own displacement
        {touch(0, 500, 500, 2), 30, -10},  // a second pointer neither takes over
        {touch(1, 520, 530, 2), 30, -10},  // nor moves the block
        {touch(1, 150, 120.5f, 1), 50, 20.5f},
        {touch(2, 150, 120.5f, 1), 50, 20.5f},  // released where it was
        {touch(1, 300, 300, 1), 50, 20.5f},     // after the end nothing drags
    };
    for (const auto& step : steps) {
        SingleTouchInfo info = step.info;
        view->onSingleTouch(info);
        const auto m = view->getLocalTransform().getMatrix();
        // Elements 12 and 13 hold the translation, 0 and 5 the scale. The move to (150, 120.5)
        // from the grab at (100, 100) gives 50 and 20.5, measured from the press and not added to
        // the earlier 30 and -10.
        EXPECT_FLOAT_EQ(m[12], step.x) << step.info.state << "," << step.info.pointerId;
        EXPECT_FLOAT_EQ(m[13], step.y) << step.info.state << "," << step.info.pointerId;
        EXPECT_FLOAT_EQ(m[0], 1.0f);
        EXPECT_FLOAT_EQ(m[5], 1.0f);
    }

    ASSERT_TRUE(session().waitForActions([](const std::vector<std::string>& texts) {
        for (const auto& text : texts) {
            const json message = json::parse(text);
            // The last packet of a manipulation says hasMoreData false. A missing field counts as
            // true, so an incomplete packet cannot end the wait early.
            if (message.value("packetType", 0) == 3 && !message.value("hasMoreData", true))
                return true;
        }
        return false;
    }));
    std::vector<int> types;
    // A set, so packets that repeat one action's id count once.
    std::set<std::string> ids;
    for (const auto& text : session().actions()) {
        const json message = json::parse(text);
        if (message.value("packetType", 0) != 3) continue;
        ids.insert(message["_id"].get<std::string>());
        // Fragments are left out of the target check, but their samples are still collected below.
        if (!message.value("isFragment", false)) {
            EXPECT_TRUE(message["isWidget"]);
            EXPECT_EQ(message["targetId"], VLTest::idText(7));
        }
        for (const auto& sample : message["data"])
            types.push_back(json::parse(sample.get<std::string>())["type"]);
    }
    EXPECT_EQ(ids.size(), 1u) << "one manipulation action";
    // The press, pointer 1's two moves and the release. Pointer 2's touches and the move after the
    // release leave no sample.
    EXPECT_EQ(types, (std::vector<int>{0, 1, 1, 2}));
    // The board is reached through a global function, so the page is taken off it before the test
    // ends.
    VLCore::getChannelBoard()->setCurrentPage(nullptr);
}
