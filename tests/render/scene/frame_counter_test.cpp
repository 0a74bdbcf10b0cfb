/*
 * Drives the frame counter with a clock set by hand, through its start, the end of a window and a
 * second start.
 */
#include "render/scene/frame_counter.h"

#include <gtest/gtest.h>

using VLRender::FrameCounter;

TEST(FrameCounter, CountsOnceStartedAndBeginsAnewAfterASecond) {
    int64_t nowMs = 5000;
    FrameCounter counter([&] { return nowMs * VLCore::kTicksPerMillisecond; });
    counter.count();
    EXPECT_EQ(counter.getFrames(), 0u) << "not started";

    counter.start();
    for (int i = 0; i < 3; ++i) counter.count();
    EXPECT_EQ(counter.getFrames(), 3u);
    nowMs += FrameCounter::kWindowMilliseconds;
    counter.count();
    EXPECT_EQ(counter.getFrames(), 4u) << "a window of exactly a second still counts";
    // One millisecond past the window, the call that notices it resets the count to 0 and is not
    // counted itself.
    nowMs += 1;
    counter.count();
    EXPECT_EQ(counter.getFrames(), 0u) << "a new window from now";
    counter.count();
    EXPECT_EQ(counter.getFrames(), 1u);
    // The window moves to now but the 1 frame counted stays, so the next makes 2.
    counter.start();
    nowMs += FrameCounter::kWindowMilliseconds;
    counter.count();
    EXPECT_EQ(counter.getFrames(), 2u) << "starting again opens a window without a reset";
}
