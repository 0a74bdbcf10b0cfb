/*
 * Checks where a list of participants' videos places its views and who is the main one. In an area
 * of 1280 x 720 the main video stands above a centred strip holding the others in the order they
 * were added. Adding, pressing and removing change the main user or the strip, and the tests read
 * the resulting rectangles from layoutVideos without drawing anything. A rendered frame matters
 * only after a removal, because it drops the leaver's cell. The last test covers the video sources
 * behind the views when all frames are released.
 */
#include "render/view/video_list_view.h"
#include "core/rect.h"
#include "render/context.h"
#include "render/media/gl_frame.h"
#include "render/media/video_source.h"
#include "render/view/avatar_video_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VLRender;
using View::AvatarVideoView;
using View::VideoListView;

namespace {

// Where a participant's video lands in the list: its bounds through its layout.
VLCore::Rect placed(const VideoListView& list, const std::shared_ptr<AvatarVideoView>& view) {
    Transform out;
    list.layoutVideos(out, view);
    return view->getBounds().transformed(out.getMatrix());
}

class VideoList : public ::testing::Test {
protected:
    // The list is built by its member initializer before this body runs. All expected positions
    // below rest on this size.
    VideoList() { m_list->setBounds(VLCore::Rect(0, 0, 1280, 720)); }

    std::shared_ptr<AvatarVideoView> add(const std::string& user, int width = 640,
                                         int height = 480) {
        return m_list->addAvatarVideoView(user, width, height);
    }
    void expectPlaced(const std::shared_ptr<AvatarVideoView>& view, float x, float y, float width,
                      float height) {
        const VLCore::Rect r = placed(*m_list, view);
        EXPECT_FLOAT_EQ(r.x(), x) << view->getUserId();
        EXPECT_FLOAT_EQ(r.y(), y) << view->getUserId();
        EXPECT_FLOAT_EQ(r.width(), width) << view->getUserId();
        EXPECT_FLOAT_EQ(r.height(), height) << view->getUserId();
    }
    // A frame without GL: the views are laid out, nothing is drawn.
    void drawFrame() { m_list->render(Transform()); }

    std::shared_ptr<VideoListView> m_list =
        std::make_shared<VideoListView>(std::make_shared<Context>());
};

}  // namespace

// The strip takes 180 of the 720, leaving 540 for the main video: 540 / 480 = 1.125, so 720 x 540
// at x (1280 - 720) / 2 = 280. A thumbnail is scaled by 180 / 640 = 0.28125 to 180 x 135. Three
// cells are 540 wide and start at 640 - 270 = 370.
TEST_F(VideoList, MainVideoAboveACentredStripOfThumbnails) {
    const auto a = add("a"), b = add("b"), c = add("c"), d = add("d");
    EXPECT_EQ(m_list->getMainUserId(), "a") << "the first one added";
    Transform main;
    m_list->layoutVideos(main, a);
    EXPECT_FLOAT_EQ(main.getMatrix()[0], 1.125f);
    expectPlaced(a, 280, 0, 720, 540);
    Transform thumb;
    m_list->layoutVideos(thumb, c);
    EXPECT_FLOAT_EQ(thumb.getMatrix()[0], 0.28125f);
    expectPlaced(b, 370, 540, 180, 135);
    expectPlaced(c, 550, 540, 180, 135);
    expectPlaced(d, 730, 540, 180, 135);

    // Scaled by 180 / 640 to 135 x 180. The 45 left over in the cell's width lies wholly to its
    // left.
    const auto portrait = add("e", 480, 640);
    // Five now: the strip of four starts at 640 - 360 = 280; the fourth cell is at 820.
    expectPlaced(portrait, 280 + 3 * 180 + 45, 540, 135, 180);
}

TEST_F(VideoList, CellsNarrowWhenTheStripWouldOverflow) {
    std::vector<std::shared_ptr<AvatarVideoView>> views;
    // Eight thumbnails of 180 would need 1440, more than 1280, so a cell becomes 1280 / 8 = 160.
    // The strip's height shrinks with it, which gives the main area 720 - 160 = 560.
    for (int i = 0; i < 9; ++i) views.push_back(add(std::to_string(i)));
    expectPlaced(views[1], 0, 560, 160, 120);
    expectPlaced(views[8], 7 * 160, 560, 160, 120);
    // The main area is 560 high: 640 x 480 scaled by 560 / 480.
    expectPlaced(views[0], (1280 - 640 * 560.0f / 480) / 2, 0, 640 * 560.0f / 480, 560);
}

TEST_F(VideoList, MainVideoFitsItsArea) {
    const struct {
        int width, height;
        float scale;
    } cases[] = {
        {640, 480, 1.125f},           // alone: the area above the empty strip, 540 high
        {1920, 1080, 0.5f},           // 960 wide fits
        {1920, 400, 1280.0f / 1920},  // 1.35 would be 2592 wide: fitted to the width
        {400, 1920, 540.0f / 1920},   // portrait: the height only
    };
    for (const auto& c : cases) {
        // A new list for each size, since the first video added becomes the main one and a second
        // would land in the strip.
        auto list = std::make_shared<VideoListView>(std::make_shared<Context>());
        list->setBounds(VLCore::Rect(0, 0, 1280, 720));
        const auto view = list->addAvatarVideoView("only", c.width, c.height);
        Transform out;
        list->layoutVideos(out, view);
        EXPECT_FLOAT_EQ(out.getMatrix()[0], c.scale) << c.width << "x" << c.height;
        // Centred across the list: 1920 x 1080 at 0.5 is 960 wide and starts at 160.
        EXPECT_FLOAT_EQ(out.getMatrix()[12], (1280 - c.width * c.scale) / 2) << c.width;
    }
}

TEST_F(VideoList, PressInAThumbnailMakesItMain) {
    const auto a = add("a"), b = add("b"), c = add("c");
    // Left of the main video, which begins at x 280, and above the strip.
    m_list->selectVideoAt(10, 10);
    EXPECT_EQ(m_list->getMainUserId(), "a") << "outside every video";
    m_list->selectVideoAt(700, 600);  // the strip of two starts at 460: c is 640..820
    EXPECT_EQ(m_list->getMainUserId(), "c");
    expectPlaced(c, 280, 0, 720, 540);
    // The strip keeps the order of adding and skips the main video, so a takes the first cell
    // instead of the one c left.
    expectPlaced(a, 460, 540, 180, 135);
    expectPlaced(b, 640, 540, 180, 135);
}

TEST_F(VideoList, LeavingParticipantKeepsItsCellForOneFrame) {
    const auto a = add("a"), b = add("b"), c = add("c");
    m_list->removeAvatarVideoView("b");
    EXPECT_EQ(m_list->getMainUserId(), "a");
    // Two cells are still counted, so the strip starts at 460 and c stays in the second one.
    expectPlaced(c, 640, 540, 180, 135);  // b's cell stays empty
    drawFrame();
    EXPECT_EQ(m_list->findAvatarVideoView("b"), nullptr);
    // One cell is left, centred at 640 - 90 = 550.
    expectPlaced(c, 550, 540, 180, 135);  // the strip closes up
    // An unknown user is ignored and the layout stays as it was.
    m_list->removeAvatarVideoView("nobody");
    expectPlaced(a, 280, 0, 720, 540);
}

TEST_F(VideoList, NextParticipantBecomesMainWhenTheFirstAndMainOneLeaves) {
    add("a");
    const auto b = add("b");
    add("c");
    m_list->removeAvatarVideoView("a");
    // The main user changes with the removal itself, before a frame is drawn.
    EXPECT_EQ(m_list->getMainUserId(), "b");
    drawFrame();
    expectPlaced(b, 280, 0, 720, 540);

    // No frame follows these removals, so b and c are still in the list when the next participant
    // is added.
    m_list->removeAvatarVideoView("b");
    m_list->removeAvatarVideoView("c");
    EXPECT_EQ(m_list->getMainUserId(), "");
    const auto late = add("late");
    EXPECT_EQ(m_list->getMainUserId(), "late") << "the leavers are still listed, not present";
}

TEST_F(VideoList, ReleasingFramesSettlesEveryParticipantsSource) {
    const auto a = add("a", 16, 16), b = add("b", 16, 16);
    // Both chroma planes have half the width and height and share one buffer. The frame data holds
    // plain pointers, so the vectors must live until the last push.
    std::vector<unsigned char> y(16 * 16, 80), uv(8 * 8, 128);
    Media::FrameData picture;
    picture.yPlane = y.data();
    picture.uPlane = uv.data();
    picture.vPlane = uv.data();
    picture.width = picture.height = 16;
    for (const auto& view : {a, b}) view->getVideoSource()->pushFrame(picture);
    // Keeps its own reference, so the state can still be read after the source has let the frame
    // go.
    const auto shown = std::dynamic_pointer_cast<Media::GLFrame>(a->getVideoSource()->getFrame());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getUploadState(), Media::GLFrame::kNotUploaded);

    m_list->releaseAllFrames();
    for (const auto& view : {a, b}) {
        EXPECT_EQ(view->getVideoSource()->getFrame(), nullptr) << "none ready until the next";
        EXPECT_EQ(view->getVideoSource()->getState(), Media::BaseSource::kWaiting);
    }
    // The frame is marked done although nothing was uploaded, so code waiting for the upload is
    // not left hanging.
    EXPECT_EQ(shown->getUploadState(), Media::GLFrame::kUploadDone) << "a waiter would wake";
    // Releasing is not final: a source takes the next frame as usual.
    b->getVideoSource()->pushFrame(picture);
    EXPECT_NE(b->getVideoSource()->getFrame(), nullptr);
}
