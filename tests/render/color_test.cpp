/*
 * Checks how colours are read from components, strings and packed integers, how the camera maps
 * pixels to clip space, and how numbered render parameters behave before and after they exist.
 * Each test works on plain values and needs no GL context.
 */
#include "render/color.h"
#include "render/camera.h"
#include "render/render_parameters.h"

#include <gtest/gtest.h>

using VLRender::Camera;
using VLRender::Color;
using VLRender::RenderParameters;

namespace {

// The tolerance lets tests write 0.502 for 128 / 255, which is 0.50196.
void expectColor(const Color& c, float r, float g, float b, float a) {
    EXPECT_NEAR(c.r(), r, 1e-3f);
    EXPECT_NEAR(c.g(), g, 1e-3f);
    EXPECT_NEAR(c.b(), b, 1e-3f);
    EXPECT_NEAR(c.a(), a, 1e-3f);
}

}  // namespace

TEST(Color, DefaultsToOpaqueBlackAndDividesComponentsBy255) {
    expectColor(Color(), 0, 0, 0, 1);
    expectColor(Color(255, 128, 0, 255), 1, 0.502f, 0, 1);
    const Color c;
    EXPECT_EQ(c.data()[3], 1.0f);
}

TEST(Color, FromStringReadsAlphaFirstAndLeavesTheColourAloneOnFailure) {
    Color c;
    EXPECT_TRUE(c.fromString("#80ff0000"));
    expectColor(c, 1, 0, 0, 0.502f);
    EXPECT_TRUE(c.fromString("#FF00FF00 trailing"));
    expectColor(c, 0, 1, 0, 1);
    // Too few digits, an empty string, no hash sign, digits that are not hex: a failed read must
    // leave all four components as they were.
    for (const char* bad : {"#00ff00", "", "ff00ff00", "#zz00ff00"}) {
        Color unchanged(0.1f, 0.2f, 0.3f, 0.4f);
        EXPECT_FALSE(unchanged.fromString(bad)) << bad;
        expectColor(unchanged, 0.1f, 0.2f, 0.3f, 0.4f);
    }
}

TEST(Color, PackedFormsPickTheirBytes) {
    Color c;
    c.setPackedARGB(static_cast<int>(0xFF00FF00u));
    expectColor(c, 0, 1, 0, 1);
    // Bytes from the top are red 00, green 00, blue FF, alpha FF.
    c.setPackedRGBA(0x0000FFFF);
    expectColor(c, 0, 0, 1, 1);
    c.setPackedRGB(0x00FF0000);
    expectColor(c, 1, 0, 0, 1);
    // The top byte 0x12 is ignored, so alpha stays 1 and does not become 18 / 255.
    c.setPackedRGB(static_cast<int>(0x12FF0000u));
    EXPECT_EQ(c.a(), 1.0f);
}

TEST(Camera, ViewportMapsPixelsTopLeftToClipSpace) {
    Camera camera;
    camera.setViewport(800, 600);
    const auto& m = camera.getProjection().getMatrix();
    float x = 0, y = 0;
    m.map(400, 300, x, y);
    EXPECT_NEAR(x, 0, 1e-6);
    EXPECT_NEAR(y, 0, 1e-6);
    m.map(0, 0, x, y);
    EXPECT_NEAR(x, -1, 1e-6);
    EXPECT_NEAR(y, 1, 1e-6);
    m.map(800, 600, x, y);
    EXPECT_NEAR(x, 1, 1e-6);
    EXPECT_NEAR(y, -1, 1e-6);
    EXPECT_EQ(m[10], -1.0f);

    // Scrolled by 300, pixel row 300 is the top edge and maps to 1; unscrolled it was the middle,
    // 0.
    camera.setScrollY(300);
    camera.getProjection().getMatrix().map(0, 300, x, y);
    EXPECT_NEAR(y, 1, 1e-6);
}

TEST(RenderParameters, GettersCreateNothingAndSettersTouchOneMember) {
    RenderParameters parameters;
    EXPECT_EQ(parameters.getInt(7), -1);
    EXPECT_FALSE(parameters.getBool(7));
    EXPECT_EQ(parameters.getFloat(7), 0.0f);
    EXPECT_EQ(parameters.getString(7), "");
    EXPECT_FALSE(parameters.has(7));
    parameters.setBool(0, true);
    // A parameter that exists without an integer reads 0, while a missing one reads -1.
    EXPECT_EQ(parameters.getInt(0), 0);
    EXPECT_TRUE(parameters.getBool(0));
    parameters.setString(0, "x");
    EXPECT_TRUE(parameters.getBool(0));
    // Unlike the getters, parameter() creates the entry it is asked for.
    EXPECT_EQ(parameters.parameter(3).intValue, 0);
    EXPECT_TRUE(parameters.has(3));
}
