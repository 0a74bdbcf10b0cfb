/*
 * Tests how pictures pass from pushFrame to getFrame, with no GL context set up. Each picture is
 * filled with one byte value, so the first byte of a frame tells which push it holds. The cases
 * follow the source's state from kNew to kPresent and on to kClosed or kWaiting, and getFrame is
 * expected to give null whenever there is no picture to show.
 */
#include "render/media/video_source.h"
#include "render/media/frame_data.h"
#include "render/media/gl_rgba_frame.h"
#include "render/media/gl_yuv_frame.h"
#include "render/ui_element.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VLRender::Media;

namespace {

// Counts the redraw requests a source makes of its view.
class CountingTarget : public VLRender::UIElement {
public:
    CountingTarget() : UIElement(nullptr) {}
    void invalidate(bool) override { ++invalidations; }
    void draw(const VLRender::Transform&) override {}
    int invalidations = 0;
};

// A 2 x 2 RGBA picture of one grey value.
struct GreyRGBA {
    // Sixteen bytes are 2 x 2 pixels of four. The data points into this object's own vector, so
    // the object must outlive the push, and a copy's data would still point at the original's
    // pixels.
    explicit GreyRGBA(unsigned char value) : pixels(16, value) {
        data.width = data.height = 2;
        data.format = FrameData::kRGBA;
        data.rgbaData = pixels.data();
    }
    std::vector<unsigned char> pixels;
    FrameData data;
};

// The cast is unchecked, so this may be called only with a frame known to be RGBA.
unsigned char firstByte(const std::shared_ptr<Frame>& frame) {
    return static_cast<unsigned char>(std::static_pointer_cast<GLRGBAFrame>(frame)->getPixels()[0]);
}

}  // namespace

TEST(VideoSource, TheFirstPictureMakesTwoFramesOfItsFormat) {
    auto source = std::make_shared<VideoSource>();
    CountingTarget target;
    source->setTarget(&target);
    EXPECT_EQ(source->getFrame(), nullptr);
    GreyRGBA first(10), second(20);
    source->pushFrame(first.data);
    EXPECT_EQ(source->getState(), BaseSource::kPresent);
    const auto a = std::dynamic_pointer_cast<GLRGBAFrame>(source->getFrame());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getFormat(), Frame::kRGBA);
    EXPECT_EQ(firstByte(a), 10);
    source->pushFrame(second.data);
    const auto b = std::dynamic_pointer_cast<GLRGBAFrame>(source->getFrame());
    ASSERT_NE(b, nullptr);
    // The first frame is still held by the reader, so the second picture has to come in another
    // one.
    EXPECT_NE(a, b);
    EXPECT_EQ(b->getFormat(), Frame::kRGBA);
    EXPECT_EQ(firstByte(b), 20);
    // One redraw request for each picture pushed.
    EXPECT_EQ(target.invalidations, 2);
}

TEST(VideoSource, TheFrameHandedToTheRenderThreadIsNotWrittenUntilItAsksAgain) {
    auto source = std::make_shared<VideoSource>();
    GreyRGBA pictures[] = {GreyRGBA(1), GreyRGBA(2), GreyRGBA(3), GreyRGBA(4)};
    source->pushFrame(pictures[0].data);
    const auto shown = source->getFrame();
    // With no getFrame in between, pictures 2, 3 and 4 each replace the one before, away from the
    // frame already handed out. That one keeps 1, and the next getFrame skips straight to 4.
    for (int i = 1; i < 4; ++i) source->pushFrame(pictures[i].data);
    EXPECT_EQ(firstByte(shown), 1);
    const auto newest = source->getFrame();
    EXPECT_NE(newest, shown);
    EXPECT_EQ(firstByte(newest), 4);
}

TEST(VideoSource, PicturesAfterCloseAndOfUnknownFormatsAreDropped) {
    auto source = std::make_shared<VideoSource>();
    GreyRGBA picture(7);
    // A format the source does not know leaves it in kNew, and the RGBA push that follows is still
    // accepted.
    picture.data.format = 9;
    source->pushFrame(picture.data);
    EXPECT_EQ(source->getState(), BaseSource::kNew);
    picture.data.format = FrameData::kRGBA;
    source->pushFrame(picture.data);
    ASSERT_NE(source->getFrame(), nullptr);
    // Set only after the accepted push, so the count covers just close and the push after it;
    // neither may ask for a redraw.
    CountingTarget target;
    source->setTarget(&target);
    source->close();
    source->pushFrame(picture.data);
    EXPECT_EQ(source->getState(), BaseSource::kClosed);
    EXPECT_EQ(source->getFrame(), nullptr);
    EXPECT_EQ(target.invalidations, 0);
}

TEST(VideoSource, InitFramesLeavesTheStateSoTheFirstPictureChoosesTheFormat) {
    auto source = std::make_shared<VideoSource>();
    // Preparing frames must not settle their format: the state stays kNew, and the push below
    // still gets RGBA frames.
    source->initFrames(4, 4);
    EXPECT_EQ(source->getState(), BaseSource::kNew);
    GreyRGBA picture(5);
    source->pushFrame(picture.data);
    EXPECT_NE(std::dynamic_pointer_cast<GLRGBAFrame>(source->getFrame()), nullptr);
    // This also takes back the picture already pushed: getFrame gives null again.
    source->releaseWaiters();
    EXPECT_EQ(source->getState(), BaseSource::kWaiting);
    EXPECT_EQ(source->getFrame(), nullptr);
}
