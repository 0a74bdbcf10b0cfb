/*
 * Checks how frames take in picture data in CPU memory, before any upload to GL. Packed RGB, RGBA
 * and luminance pictures go into one buffer, I420 pictures into three planes, and both frame types
 * keep texture coordinates that place the picture on a four-corner strip. The data's size is
 * tracked apart from the uploaded size, and unusable input leaves a new frame empty. The last test
 * covers a sprite that borrows an atlas's texture without owning it.
 */
#include "core/rect.h"
#include "render/media/frame_data.h"
#include "render/media/gl_rgba_frame.h"
#include "render/media/gl_yuv_frame.h"

#include <gtest/gtest.h>

#include <vector>

using namespace VLRender::Media;

TEST(GLRGBAFrame, SetSizeAllocatesOneOrFourBytesPerPixelWithinTheLimit) {
    GLRGBAFrame rgb;
    // RGB is given four bytes per pixel here, as RGBA would be: 2 * 2 * 4 = 16.
    EXPECT_TRUE(rgb.setSize(2, 2, Frame::kRGB));
    EXPECT_EQ(rgb.getPixelBytes(), 16u);
    GLRGBAFrame grey;
    EXPECT_TRUE(grey.setSize(3, 2, Frame::kLuminance));
    EXPECT_EQ(grey.getPixelBytes(), 6u);
    // The first size is ten billion pixels, more than a 32-bit int can count. The others are one
    // past the side limit, zero and negative.
    for (auto size :
         {std::pair<int, int>{100000, 100000}, {Frame::kMaxSide + 1, 1}, {0, 5}, {-4, 4}}) {
        GLRGBAFrame refused;
        EXPECT_FALSE(refused.setSize(size.first, size.second, Frame::kRGBA));
        EXPECT_EQ(refused.getPixels(), nullptr);
    }
}

TEST(GLRGBAFrame, SetFrameDataCopiesPackedFormatsOnly) {
    std::vector<unsigned char> rgba(64);
    // Each byte holds its own index, so finding 63 in the last place shows that the copy reached
    // the end of 4 * 4 * 4 = 64 bytes.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<unsigned char>(i);
    FrameData data;
    data.width = 4;
    data.height = 4;
    data.format = FrameData::kRGBA;
    data.rgbaData = rgba.data();
    GLRGBAFrame frame;
    frame.setSize(4, 4, Frame::kRGBA);
    frame.setFrameData(data);
    ASSERT_EQ(frame.getPixelBytes(), 64u);
    EXPECT_EQ(static_cast<unsigned char>(frame.getPixels()[63]), 63);
    EXPECT_FALSE(frame.isUploaded());

    GLRGBAFrame untouched;
    data.format = FrameData::kI420;
    // rgbaData is still set, so it is the planar format that makes the frame ignore the picture.
    untouched.setFrameData(data);
    EXPECT_EQ(untouched.getPixels(), nullptr);

    // A buffer sized for luminance grows for RGB data of the same size.
    GLRGBAFrame grey;
    grey.setSize(4, 4, Frame::kLuminance);
    // The copy keeps RGB at three bytes per pixel, 4 * 4 * 3 = 48, while the luminance buffer has
    // only 16.
    std::vector<unsigned char> rgb(48, 7);
    data.format = FrameData::kRGB;
    data.rgbData = rgb.data();
    grey.setFrameData(data);
    EXPECT_EQ(grey.getPixelBytes(), 48u);
}

TEST(GLFrame, TextureRectGivesCornersInVertexOrder) {
    GLRGBAFrame frame;
    frame.setTextureRect(VLCore::Rect(0.25f, 0.25f, 0.25f, 0.25f));
    const std::vector<float> expected = {0.25f, 0.25f, 0.25f, 0.5f, 0.5f, 0.25f, 0.5f, 0.5f};
    EXPECT_EQ(std::vector<float>(frame.getTextureCoords(), frame.getTextureCoords() + 8), expected);
    frame.resetTextureRect();
    // Index 3 is v of the left bottom corner, so 1 means the whole texture height is shown again.
    EXPECT_EQ(frame.getTextureCoords()[3], 1.0f);
}

TEST(GLYUVFrame, CopiesPlanesAtTheirStridesAndRotatesThroughCoordinates) {
    std::vector<unsigned char> y(640 * 480, 1), u(320 * 240, 2), v(320 * 240, 3);
    FrameData data;
    data.width = 640;
    data.height = 480;
    data.yPlane = y.data();
    data.uPlane = u.data();
    data.vPlane = v.data();
    data.rotation = 90;
    GLYUVFrame frame;
    frame.setFrameData(data);
    // No strides were given, so each plane's width is used: 640 * 480 = 307200 for Y and 320 * 240
    // = 76800 for U and V.
    EXPECT_EQ(frame.getPlaneBytes(0), 307200u);
    EXPECT_EQ(frame.getPlaneBytes(1), 76800u);
    EXPECT_EQ(frame.getPlaneBytes(2), 76800u);
    EXPECT_EQ(frame.getYStride(), 640);
    // The picture's left column (u = 0) runs along the rectangle's top edge.
    const float* c = frame.getTextureCoords();
    EXPECT_EQ(std::vector<float>(c, c + 8), (std::vector<float>{0, 1, 1, 1, 0, 0, 1, 0}));
    data.rotation = 0;
    data.mirror = true;
    frame.setFrameData(data);
    // Mirroring swaps u between the left and right corners and leaves v alone. The pointer c is
    // reused, so the frame must update its coordinates in place.
    EXPECT_EQ(std::vector<float>(c, c + 8), (std::vector<float>{1, 0, 1, 1, 0, 0, 0, 1}));
}

TEST(GLYUVFrame, DropsPicturesItCannotHoldSafely) {
    std::vector<unsigned char> plane(64, 0);
    FrameData data;
    data.width = 8;
    data.height = 8;
    data.yPlane = data.uPlane = data.vPlane = plane.data();
    data.yStride = 4;  // narrower than the picture
    GLYUVFrame frame;
    frame.setFrameData(data);
    EXPECT_EQ(frame.getPlaneBytes(0), 0u);
    // A stride of 0 means the picture's width, so this time only the missing V plane causes the
    // refusal. Y stays empty too: the planes are taken together or not at all.
    data.yStride = 0;
    data.vPlane = nullptr;
    frame.setFrameData(data);
    EXPECT_EQ(frame.getPlaneBytes(0), 0u);
}

TEST(GLYUVFrame, CopiesFollowTheDataSizeEvenWhenItReturnsBeforeAnUpload) {
    std::vector<unsigned char> plane(64, 7);
    FrameData data;
    data.width = 8;
    data.height = 8;
    data.yPlane = data.uPlane = data.vPlane = plane.data();
    GLYUVFrame frame;
    frame.setFrameData(data);
    frame.setSize(8, 8, Frame::kI420);  // what an upload of that picture leaves
    data.height = 4;
    frame.setFrameData(data);
    EXPECT_EQ(frame.getPlaneBytes(0), 32u);
    data.height = 8;  // back to the uploaded size before the next upload
    // The uploaded size is still 8 x 8. Comparing with it would make this picture look unchanged
    // and leave 32 bytes for a plane that needs 64.
    frame.setFrameData(data);
    EXPECT_EQ(frame.getPlaneBytes(0), 64u);
    EXPECT_EQ(frame.getPlaneBytes(1), 16u);
    EXPECT_EQ(frame.getDataHeight(), 8);
    data.width = 6;  // same strides, narrower picture
    data.yStride = 8;
    data.uStride = data.vStride = 4;
    // The plane sizes in bytes are the same as before, so the new width has to be noticed on its
    // own.
    frame.setFrameData(data);
    EXPECT_EQ(frame.getDataWidth(), 6);
}

TEST(GLRGBAFrame, ASpriteSharingAnAtlasNeverDeletesItsTexture) {
    auto atlas = std::make_shared<GLRGBAFrame>();
    atlas->setName("atlas");
    atlas->setSize(4, 4, Frame::kRGBA);
    // The id is just a number, not a texture made by GL; the test checks that the sprite takes it
    // over and keeps it after release().
    atlas->setTextureId(7);
    GLRGBAFrame sprite;
    sprite.shareTexture(atlas);
    EXPECT_TRUE(sprite.sharesAtlas());
    EXPECT_EQ(sprite.getAtlasName(), "atlas");
    EXPECT_EQ(sprite.getFormat(), Frame::kRGBA);
    // Sharing passes on the texture id, name and format, but does not mark the sprite itself as
    // uploaded.
    EXPECT_FALSE(sprite.isUploaded());
    sprite.release();  // no GL call: the atlas owns the texture
    EXPECT_EQ(sprite.getTextureId(), 7u);
}
