/*
 * Loads sprite sheets into the texture service of a live GL renderer and checks what its cache
 * then holds. A sheet's JSON names an atlas picture and regions in it. The service caches one
 * frame for the atlas and one for each sprite, and the sprites draw from the atlas's texture
 * through their own coordinates. The tests follow that sharing through drawing, failed loads,
 * repeated loads and release, where the texture must be deleted exactly once. The last test loads
 * the shipped sheet through the engine's own start-up path instead of the fixture's service.
 */
#include "render/gl/texture_service.h"
#include "core/rect.h"
#include "io/velorin_service.h"
#include "render/gl/gl_render_service.h"
#include "render/gl/model/textured_rectangle_model.h"
#include "render/media/gl_rgba_frame.h"
#include "render/render_resource.h"
#include "support/engine_fixture.h"
#include "support/gl_render_fixture.h"
#include "support/image_writer.h"
#include "support/qt_message_recorder.h"
#include "support/source_path.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

using VLRender::GL::TextureService;
using VLRender::Media::GLRGBAFrame;

namespace {

constexpr int kPngRgb = 2;  // PNG_COLOR_TYPE_RGB
constexpr int kAtlasWidth = 256;
constexpr int kAtlasHeight = 128;

// A 256 x 128 atlas, blue except the sprite at (64, 32, 64, 32): red on its left half, green on
// its right half.
void writeAtlas(const std::string& path) {
    VLTest::PngPicture picture;
    picture.width = kAtlasWidth;
    picture.height = kAtlasHeight;
    picture.colorType = kPngRgb;
    for (int y = 0; y < kAtlasHeight; ++y) {
        for (int x = 0; x < kAtlasWidth; ++x) {
            // The upper bounds are exclusive: the sprite covers columns 64 to 127 and rows 32 to
            // 63, and its colours change at column 96, the middle.
            const bool inSprite = x >= 64 && x < 128 && y >= 32 && y < 64;
            const uint8_t rgb[3] = {static_cast<uint8_t>(inSprite && x < 96 ? 255 : 0),
                                    static_cast<uint8_t>(inSprite && x >= 96 ? 255 : 0),
                                    static_cast<uint8_t>(inSprite ? 0 : 255)};
            // Pixels go in row by row from y = 0, three bytes each without padding, so a row is
            // 256 * 3 = 768 bytes.
            picture.rows.insert(picture.rows.end(), rgb, rgb + 3);
        }
    }
    VLTest::writePng(path, picture);
}

const char* const kMeta = R"("meta":{"image":"atlas.png","size":{"w":256,"h":128}})";

// Takes the whole "frames" member, key included. An empty string also leaves out the comma, so the
// result stays valid JSON.
std::string sheet(const std::string& frames) {
    return std::string("{") + kMeta + (frames.empty() ? "" : "," + frames) + "}";
}

class TextureServiceTest : public VLTest::GLRenderFixture {
protected:
    // The atlas is on disk before any test body loads it. If initEngine fails, the fatal assertion
    // ends SetUp and GoogleTest skips the test body.
    void SetUp() override {
        GLRenderFixture::SetUp();
        ASSERT_TRUE(VLTest::initEngine(
            m_dir, R"({"default":{"DebugLevel":1,"OutPut":[{"type":"console","headHint":"",)"
                   R"("tailHint":""}]}})"));
        writeAtlas(m_dir.file("atlas.png"));
        start(VLRender::Context::kOpenGLES2);
    }

    TextureService& textures() { return *service().getTextureService(); }

    // Each call overwrites the same sheet.json but keeps the atlas picture, so two loads in one
    // test differ only in their JSON.
    bool load(const std::string& sheetJson) {
        VLTest::writeFile(m_dir.file("sheet.json"), sheetJson);
        return textures().loadSpriteSheet(
            {m_dir.file("sheet.json"), m_dir.file("atlas.png"), "sheet"});
    }

    // Gives null both for a name that is not cached and for a cached frame of another type.
    std::shared_ptr<GLRGBAFrame> texture(const std::string& name) {
        return std::dynamic_pointer_cast<GLRGBAFrame>(textures().getTexture(name));
    }

    // Counts the messages that contain the fragment, not its occurrences, so a message naming it
    // twice counts once. The recorder is a fixture member, so it exists before SetUp runs.
    int logCount(const std::string& fragment) const {
        const auto lines = m_messages.messages();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
            return line.find(fragment) != std::string::npos;
        }));
    }

    VLTest::TempDir m_dir;
    VLTest::QtMessageRecorder m_messages;
};

// The corners come in strip order: left top, left bottom, right top, right bottom, each as a u, v
// pair.
void expectCorners(const GLRGBAFrame& frame, float left, float top, float right, float bottom) {
    const float expected[8] = {left, top, left, bottom, right, top, right, bottom};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(frame.getTextureCoords()[i], expected[i]) << i;
}

}  // namespace

TEST_F(TextureServiceTest, ASpriteShowsItsRegionOfTheCachedAtlas) {
    ASSERT_TRUE(
        load(sheet(R"("frames":[{"filename":"a.png","frame":{"x":64,"y":32,"w":64,"h":32}}])")));
    const auto atlas = texture("atlas.png");
    const auto sprite = texture("a.png");
    ASSERT_TRUE(atlas && sprite);
    EXPECT_EQ(atlas->getName(), "atlas.png");
    EXPECT_TRUE(atlas->isUploaded());
    EXPECT_EQ(sprite->getAtlasName(), "atlas.png");
    EXPECT_EQ(sprite->getTextureId(), atlas->getTextureId());
    // The sprite has the atlas's texture id but no pixel size of its own; its region lives in the
    // texture coordinates.
    EXPECT_EQ(sprite->getWidth(), 0);
    // The region is divided by the sheet's size: 64 / 256 and 32 / 128 give 0.25, while (64 + 64)
    // / 256 and (32 + 32) / 128 give 0.5.
    expectCorners(*sprite, 0.25f, 0.25f, 0.5f, 0.5f);

    auto model = std::make_shared<VLRender::GL::Model::TexturedRectangleModel>();
    model->setFrame(sprite);
    model->setRect(VLCore::Rect(0, 0, 100, 50));
    model->setContext(m_context);
    model->draw(m_world);
    model->draw(m_world);
    // The sprite is stretched over 100 x 50 pixels, so x = 20 falls in its red half and x = 80 in
    // its green half. x = 150 lies outside and stays black, which also shows that no blue from the
    // rest of the atlas is drawn.
    expectPixel(20, 25, 255, 0, 0, 10);
    expectPixel(80, 25, 0, 255, 0, 10);
    expectPixel(150, 25, 0, 0, 0);
}

TEST_F(TextureServiceTest, FramesAsAnObjectLoadLikeAnArrayAndSizesAreCutToWholePixels) {
    // The width 64.9 becomes 64, so the right edge is 128 / 256 = 0.5; uncut it would be about
    // 0.5035. The keys "first" and "second" do not name the sprites: the lookups below use the
    // filenames.
    ASSERT_TRUE(load(sheet(
        R"("frames":{"first":{"filename":"a.png","frame":{"x":64,"y":32,"w":64.9,"h":32}},)"
        R"("second":{"filename":"b.png","frame":{"x":0,"y":0,"w":128,"h":64},"rotated":true}})")));
    ASSERT_TRUE(texture("a.png") && texture("b.png"));
    expectCorners(*texture("a.png"), 0.25f, 0.25f, 0.5f, 0.5f);
    expectCorners(*texture("b.png"), 0.0f, 0.0f, 0.5f, 0.5f);
}

TEST_F(TextureServiceTest, AFailedEntryKeepsTheAtlasAndTheSpritesBeforeIt) {
    // The second entry has no "frame", so the load reports failure. What was cached before it is
    // not rolled back, so a false result does not mean an unchanged cache.
    EXPECT_FALSE(load(sheet(R"("frames":[{"filename":"a.png","frame":{"x":0,"y":0,"w":8,"h":8}},)"
                            R"({"filename":"b.png"}])")));
    EXPECT_NE(texture("atlas.png"), nullptr);
    EXPECT_NE(texture("a.png"), nullptr);
    EXPECT_EQ(texture("b.png"), nullptr);
}

TEST_F(TextureServiceTest, SheetsThatCannotBeLoaded) {
    // Leaving out "frames" is allowed, but a "frames" that is neither an array nor an object fails
    // the load.
    const struct {
        const char* what;
        std::string json;
        bool loads;
    } cases[] = {
        {"no frames: the atlas only", sheet(""), true},
        {"frames of the wrong type", sheet(R"("frames":5)"), false},
        {"not JSON", "{\"meta\":", false},
        {"a size that is not a number", R"({"meta":{"image":"x","size":{"w":"a","h":1}}})", false},
        {"a zero size", R"({"meta":{"image":"x","size":{"w":0,"h":1}},"frames":[]})", false},
    };
    for (const auto& c : cases) EXPECT_EQ(load(c.json), c.loads) << c.what;
    // The picture exists here, so the missing sheet file alone makes the load fail.
    EXPECT_FALSE(
        textures().loadSpriteSheet({m_dir.file("none.json"), m_dir.file("atlas.png"), ""}));
    // An atlas not cached yet, whose picture is missing.
    VLTest::writeFile(m_dir.file("sheet.json"),
                      R"({"meta":{"image":"other.png","size":{"w":256,"h":128}}})");
    EXPECT_FALSE(
        textures().loadSpriteSheet({m_dir.file("sheet.json"), m_dir.file("none.png"), ""}));
}

TEST_F(TextureServiceTest, ACachedNameKeepsItsFrame) {
    auto first = std::make_shared<GLRGBAFrame>();
    textures().addTexture("x", first);
    textures().addTexture("x", std::make_shared<GLRGBAFrame>());
    // Adding under a name already in use drops the new frame, so frames handed out earlier stay
    // the cached ones. Names are case-sensitive, and an unknown one gives null.
    EXPECT_EQ(textures().getTexture("x"), first);
    EXPECT_EQ(textures().getTexture("X"), nullptr);
}

TEST_F(TextureServiceTest, ReleaseAllDeletesTheSharedAtlasTextureOnce) {
    ASSERT_TRUE(load(sheet(R"("frames":[{"filename":"a.png","frame":{"x":0,"y":0,"w":8,"h":8}},)"
                           R"({"filename":"b.png","frame":{"x":8,"y":0,"w":8,"h":8}}])")));
    // The id is copied first, because after releaseAll() the cache no longer gives out the frame.
    const GLuint atlasTexture = texture("atlas.png")->getTextureId();
    ASSERT_TRUE(m_gl.context().functions()->glIsTexture(atlasTexture));
    textures().releaseAll();
    EXPECT_FALSE(m_gl.context().functions()->glIsTexture(atlasTexture));
    // Three cached frames carry this texture id, but only the atlas owns the texture, so a single
    // message mentions it.
    EXPECT_EQ(logCount("m_textureId"), 1);
    for (const char* name : {"atlas.png", "a.png", "b.png"})
        EXPECT_EQ(textures().getTexture(name), nullptr) << name;
}

TEST_F(TextureServiceTest, ASheetLoadedAgainDrawsFromTheCachedAtlasAndLeavesNoTextureBehind) {
    ASSERT_TRUE(
        load(sheet(R"("frames":[{"filename":"a.png","frame":{"x":64,"y":32,"w":64,"h":32}}])")));
    // Holding the first atlas frame lets the pointer comparison below tell a reused frame from a
    // new one with the same name.
    const auto atlas = texture("atlas.png");
    ASSERT_TRUE(atlas);
    ASSERT_TRUE(
        load(sheet(R"("frames":[{"filename":"c.png","frame":{"x":0,"y":0,"w":64,"h":32}}])")));
    EXPECT_EQ(texture("atlas.png"), atlas);
    const auto sprite = texture("c.png");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->getTextureId(), atlas->getTextureId()) << "the cached atlas, not a copy";

    // Had the sprite been given a second copy of the atlas, releaseAll() would not reach that
    // texture through the cache and it would still exist here.
    const GLuint spriteTexture = sprite->getTextureId();
    textures().releaseAll();
    EXPECT_FALSE(m_gl.context().functions()->glIsTexture(spriteTexture))
        << "a texture the cache no longer knows";
}

TEST_F(TextureServiceTest, TheShippedLoadingAnimationLoadsWhenTheRendererStarts) {
    // The resource is registered before the renderer is created, and the sheet is looked up only
    // after init(), which has to have loaded it by then.
    auto& root = VLIO::VelorinService::instance();
    root.addRenderResource({VLTest::sourcePath("assets/LoadingAnimation.json"),
                            VLTest::sourcePath("assets/LoadingAnimation.png"), "animation"});
    root.createRenderer(VLRender::Context::kOpenGLES2);
    const auto context = root.getRenderContext();
    ASSERT_NE(context, nullptr);
    // A cast to a reference throws std::bad_cast if the service is of another type, so there is no
    // null to check.
    auto& renderService =
        dynamic_cast<VLRender::GL::GLRenderService&>(*context->getRenderService());
    renderService.init();
    const auto shipped = renderService.getTextureService();
    EXPECT_NE(shipped->getTexture("LoadingAnimation.png"), nullptr);
    for (int i = 1; i <= 12; ++i)
        EXPECT_NE(shipped->getTexture(std::to_string(i) + ".png"), nullptr) << i;
    EXPECT_NE(shipped->getTexture("imageFail.png"), nullptr);
    // The pictures of the views around the widgets share the sheet.
    for (const char* name :
         {"A+.png",       "A-.png",     "preview.png",  "delete.png",     "edit.png",
          "reset.png",    "upPage.png", "downPage.png", "handleAdd.png",  "handleReduce.png",
          "save.png",     "pen.png",    "eraser.png",   "zoom.png",       "move.png",
          "more.png",     "left.png",   "right.png",    "background.png", "scaleReduce.png",
          "scaleAdd.png", "pop.png"}) {
        EXPECT_NE(shipped->getTexture(name), nullptr) << name;
    }
    // This renderer belongs to the shared instance and not to the fixture, so the test releases it
    // itself.
    root.releaseRenderer();
}
