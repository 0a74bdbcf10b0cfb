#include "render/media/picture_budget.h"
#include "render/media/image_source.h"
#include "render/media/picture_decode_queue.h"
#include "support/eventually.h"
#include "support/image_writer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using VLRender::Media::BaseSource;
using VLRender::Media::ImageSource;
using VLRender::Media::PictureBudget;
using VLRender::Media::PictureDecodeQueue;

namespace {

constexpr int kPngRgb = 2;  // PNG_COLOR_TYPE_RGB
constexpr int kSide = 10;
constexpr size_t kPictureBytes = kSide * kSide * 4;

// Sources of 10 x 10 pictures decoded through a queue charging the budget; no GL is involved.
class PictureBudgets : public ::testing::Test {
protected:
    std::shared_ptr<ImageSource> source(const std::string& name) {
        VLTest::PngPicture picture;
        picture.width = picture.height = kSide;
        picture.colorType = kPngRgb;
        picture.rows.assign(kSide * kSide * 3, 90);
        VLTest::writePng(m_dir.file(name + ".png"), picture);
        return std::make_shared<ImageSource>(m_dir.file(name + ".png"));
    }
    // Shown in this frame: asked for and decoded when present, then collected.
    void show(const std::shared_ptr<ImageSource>& picture) {
        m_budget.shown(picture);
        if (picture->decode(m_queue, kSide, kSide))
            ASSERT_TRUE(VLTest::eventually([&] { return picture->collect(); }));
        m_budget.shown(picture);
    }

    VLTest::TempDir m_dir;
    PictureBudget m_budget{5 * kPictureBytes / 2};
    PictureDecodeQueue m_queue{m_budget, nullptr};
};

}  // namespace

// Pictures shown in this frame or the last never evict each other, however many; older ones go
// when the pictures exceed the budget, at the next picture shown or the next frame.
TEST_F(PictureBudgets, PicturesOfTheLastTwoFramesStayTheOlderGoOverTheBudget) {
    const auto a = source("a");
    const auto b = source("b");
    const auto c = source("c");
    for (const auto& picture : {a, b, c}) show(picture);
    EXPECT_EQ(m_budget.heldBytes(), 3 * kPictureBytes) << "one frame's pictures all stay";
    m_budget.beginFrame();
    EXPECT_EQ(c->getState(), BaseSource::kReady) << "shown in the frame that ended";

    for (const auto& picture : {a, b}) show(picture);
    EXPECT_EQ(c->getState(), BaseSource::kReady) << "shown in the last frame";
    m_budget.beginFrame();
    EXPECT_EQ(c->getState(), BaseSource::kPresent) << "shown two frames ago, over the budget";
    EXPECT_EQ(m_budget.heldBytes(), 2 * kPictureBytes);

    // Within the budget nothing goes, however old.
    for (int i = 0; i < 3; ++i) m_budget.beginFrame();
    EXPECT_EQ(a->getState(), BaseSource::kReady);
    EXPECT_EQ(b->getState(), BaseSource::kReady);

    auto d = source("d");
    show(d);
    EXPECT_EQ(a->getState(), BaseSource::kPresent) << "the least recently shown";
    EXPECT_EQ(b->getState(), BaseSource::kReady);
    EXPECT_EQ(m_budget.heldBytes(), 2 * kPictureBytes);
    // A source gone takes its charge along.
    d.reset();
    EXPECT_EQ(m_budget.heldBytes(), kPictureBytes);
}

// The decode box shrinks, proportions kept, so that as many pictures as the last frame showed fit
// the budget together.
TEST_F(PictureBudgets, TheBoxShrinksSoThatTheLastFramesPicturesFitTogether) {
    const struct {
        size_t limit;
        int pictures;
        std::pair<int, int> box;
        std::pair<int, int> fitted;
    } cases[] = {
        {40000, 1, {100, 100}, {100, 100}},  // fits exactly
        {40000, 4, {100, 100}, {50, 50}},   {40000, 4, {200, 100}, {70, 35}},
        {40000, 0, {100, 100}, {100, 100}},  // a first picture counts as one
        {1, 3, {4096, 100}, {1, 1}},         // never below a pixel
    };
    for (const auto& c : cases) {
        PictureBudget budget(c.limit);
        std::vector<std::shared_ptr<ImageSource>> shown;
        for (int i = 0; i < c.pictures; ++i) {
            shown.push_back(std::make_shared<ImageSource>("none.png"));
            budget.shown(shown.back());
            budget.shown(shown.back());
        }
        budget.beginFrame();
        EXPECT_EQ(budget.fitBox(c.box), c.fitted) << c.limit << " " << c.pictures;
    }
}
