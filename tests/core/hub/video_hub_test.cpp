/*
 * Checks that a hub delivers each pushed picture to the source registered under its id. A source
 * counts as reached once getFrame returns something other than null. The fixture holds one small
 * RGBA picture for the pushes and searches the captured log for the lines that registering and
 * removing leave behind.
 */
#include "core/hub/video_hub.h"
#include "render/media/frame_data.h"
#include "render/media/gl_rgba_frame.h"
#include "render/media/video_source.h"
#include "support/engine_fixture.h"

#include <gtest/gtest.h>

#include <vector>

using VLRender::Media::FrameData;
using VLRender::Media::VideoSource;

namespace {

class VideoHubTest : public VLTest::EngineFixture {
protected:
    VideoHubTest() : m_pixels(16, 200) {
        // Two by two pixels of four bytes each fill the 16 bytes. The picture only points into
        // m_pixels, so that vector must not be resized afterwards.
        m_picture.width = m_picture.height = 2;
        m_picture.format = FrameData::kRGBA;
        m_picture.rgbaData = m_pixels.data();
    }

    static bool received(const std::shared_ptr<VideoSource>& source) {
        return source->getFrame() != nullptr;
    }

    int logCount(const std::string& fragment) const {
        int count = 0;
        for (const auto& line : m_messages.messages())
            count += line.find(fragment) != std::string::npos;
        return count;
    }

    std::vector<unsigned char> m_pixels;
    FrameData m_picture;
    VLCore::VideoHub m_hub;
};

}  // namespace

TEST_F(VideoHubTest, ASecondRegistrationReplacesTheFirst) {
    auto first = std::make_shared<VideoSource>();
    auto second = std::make_shared<VideoSource>();
    m_hub.registerVideo("cam", first);
    m_hub.registerVideo("cam", second);
    m_hub.pushFrame("cam", m_picture);
    EXPECT_FALSE(received(first));
    EXPECT_TRUE(received(second));

    m_hub.removeVideo("cam", first.get());
    auto third = std::make_shared<VideoSource>();
    m_hub.registerVideo("other", third);
    m_hub.pushFrame("other", m_picture);
    EXPECT_TRUE(received(third));
    m_hub.removeVideo("cam", second.get());
    m_hub.removeVideo("never", second.get());
    EXPECT_EQ(logCount("register video for id:cam"), 2);
    // The removal made with the already replaced first source is logged too, hence two lines.
    EXPECT_EQ(logCount("remove video for id:cam"), 2);
    EXPECT_EQ(logCount("remove video for id:never"), 1);
}

TEST_F(VideoHubTest, PicturesForUnknownOrExpiredIdsAreDropped) {
    m_hub.pushFrame("unknown", m_picture);
    auto source = std::make_shared<VideoSource>();
    m_hub.registerVideo("cam", source);
    // Gives up the test's own reference, so the next push may meet an id whose source is gone. The
    // id must still accept a new source afterwards.
    source.reset();
    m_hub.pushFrame("cam", m_picture);
    auto later = std::make_shared<VideoSource>();
    m_hub.registerVideo("cam", later);
    m_hub.pushFrame("cam", m_picture);
    EXPECT_TRUE(received(later));
}
