/*
 * Checks which frame an animation hands to its inner image element as time passes. The fixture
 * supplies the clock, so a test sets the time, renders once and compares the inner element's frame
 * with those it added. No real waiting is involved.
 */
#include "render/animated_image_element.h"
#include "core/clock.h"
#include "render/gl/gl_image_element.h"
#include "render/media/gl_rgba_frame.h"
#include "render/transform.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace VLRender;

namespace {

// Five frames at the default 80 ms on a clock the test moves.
class AnimatedImageElementTest : public ::testing::Test {
protected:
    AnimatedImageElementTest()
        : m_animation(std::make_shared<AnimatedImageElement>(nullptr, [this] { return m_now; })),
          m_image(std::make_shared<GL::GLImageElement>(nullptr)) {
        m_animation->setImageElement(m_image);
    }

    void addFrames(int count) {
        for (int i = 0; i < count; ++i) {
            // The fixture keeps the same pointers it adds, so a shown frame can be traced back to
            // its index.
            m_frames.push_back(std::make_shared<Media::GLRGBAFrame>());
            m_animation->addFrame(m_frames.back());
        }
    }

    // The frame the inner element shows at that many milliseconds after construction.
    int shownAt(int64_t milliseconds) {
        m_now = kStart + milliseconds * VLCore::kTicksPerMillisecond;
        m_animation->render(Transform());
        for (size_t i = 0; i < m_frames.size(); ++i)
            if (m_image->getFrame() == m_frames[i]) return static_cast<int>(i);
        // Reached when the inner element holds none of the added frames, as when there are none.
        return -1;
    }

    static constexpr int64_t kStart = 1'000'000'000;
    // Declared before the animation, whose clock reads it, so that it has its value even if the
    // constructor asks for the time.
    int64_t m_now = kStart;
    std::shared_ptr<AnimatedImageElement> m_animation;
    std::shared_ptr<GL::GLImageElement> m_image;
    std::vector<std::shared_ptr<Media::GLRGBAFrame>> m_frames;
};

}  // namespace

TEST_F(AnimatedImageElementTest, ShowsEachFrameForItsIntervalAndLoops) {
    addFrames(5);
    const struct {
        int64_t ms;
        // The frame is the elapsed time divided by 80, modulo 5. For example, 1234 / 80 gives 15,
        // and 15 modulo 5 is frame 0; a full loop takes 400 ms.
        int frame;
    } cases[] = {{0, 0}, {79, 0}, {80, 1}, {320, 4}, {399, 4}, {400, 0}, {1234, 0}, {1279, 0}};
    for (const auto& c : cases) EXPECT_EQ(shownAt(c.ms), c.frame) << c.ms;
}

TEST_F(AnimatedImageElementTest, AShorterIntervalJumpsToTheFrameTheElapsedTimeGives) {
    addFrames(5);
    EXPECT_EQ(shownAt(100), 1);
    m_animation->setFrameInterval(40);
    // The clock has not moved, yet the frame changes from 100 / 80 = 1 to 100 / 40 = 2. The index
    // follows from the total elapsed time, not from steps taken since the last render.
    EXPECT_EQ(shownAt(100), 2);
    EXPECT_EQ(shownAt(199), 4);
    EXPECT_EQ(shownAt(200), 0);
}

TEST_F(AnimatedImageElementTest, OneFrameAlwaysShowsAndNoneShowsNothing) {
    EXPECT_EQ(shownAt(500), -1);
    EXPECT_EQ(m_image->getFrame(), nullptr);
    addFrames(1);
    for (int64_t ms : {0, 79, 80, 100000}) EXPECT_EQ(shownAt(ms), 0) << ms;
    // An interval of 0 cannot divide the elapsed time, yet the single frame must still show.
    m_animation->setFrameInterval(0);
    EXPECT_EQ(shownAt(100), 0);
}

TEST_F(AnimatedImageElementTest, BoundsReachTheInnerElement) {
    m_animation->setBounds(VLCore::Rect(0, 0, 64, 64));
    EXPECT_EQ(m_image->getBounds(), VLCore::Rect(0, 0, 64, 64));
    EXPECT_EQ(m_animation->getType(), 3);
}
