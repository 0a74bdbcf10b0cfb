/*
 * Checks the geometry types against hand-worked values: how Matrix4 composes, inverts and fits one
 * segment onto another, how Rect keeps its edges, and how Point is written and read as text and
 * JSON. Mapped points go through expectMaps, which allows for float rounding. Each test builds its
 * own values, so no state is shared.
 */
#include "core/json_data.h"
#include "core/matrix4.h"
#include "core/point.h"
#include "core/rect.h"

#include <gtest/gtest.h>

#include <stdexcept>

using VLCore::Matrix4;
using VLCore::Point;
using VLCore::Rect;

namespace {

void expectMaps(const Matrix4& matrix, float x, float y, float expectedX, float expectedY) {
    float outX, outY;
    matrix.map(x, y, outX, outY);
    EXPECT_NEAR(outX, expectedX, 1e-4f) << x << "," << y;
    EXPECT_NEAR(outY, expectedY, 1e-4f) << x << "," << y;
}

}  // namespace

TEST(Matrix4, NewOperationsMultiplyOnTheLeft) {
    // The call made first acts on the point first: (1, 1) moves to (11, 1), then doubles to (22,
    // 2). In the other order below, the offset is not scaled.
    expectMaps(Matrix4().translate(10, 0).scale(2), 1, 1, 22, 2);
    expectMaps(Matrix4().scale(2).translate(10, 0), 1, 1, 12, 2);
    expectMaps(Matrix4().rotateZ(90), 1, 0, 0, 1);
    expectMaps(Matrix4().scale(2, 3).translate(1, 1), 1, 1, 3, 4);
    // operator* applies the right-hand transform first.
    const Matrix4 product = Matrix4().translate(10, 0) * Matrix4().scale(2);
    expectMaps(product, 1, 1, 12, 2);
}

TEST(Matrix4, InvertsAndFallsBackOnSingularMatrices) {
    Matrix4 translation;
    translation.translate(5, 7).invert();
    EXPECT_EQ(translation, Matrix4().translate(-5, -7));

    Matrix4 rotated;
    rotated.rotateZ(30).scale(2).translate(3, 4);
    Matrix4 inverse = rotated;
    inverse.invert();
    expectMaps(inverse * rotated, 5, -6, 5, -6);

    // A uniform scale of 0.001 has a linear determinant far below 1e-5: identity, moved back.
    Matrix4 tiny;
    tiny.scale(0.001f).translate(4, 9).invert();
    EXPECT_EQ(tiny, Matrix4().translate(-4, -9));

    Matrix4 projective;
    // Element 3 feeds x into w, so this matrix is not affine and needs a full 4x4 inverse.
    projective[3] = 0.5f;
    Matrix4 projectiveInverse = projective;
    projectiveInverse.invert();
    const Matrix4 identity = projectiveInverse * projective;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(identity[i], Matrix4()[i], 1e-5f) << i;

    Matrix4 singular;
    singular[3] = 1.0f;  // projective and singular: the whole matrix resets
    singular[0] = 0.0f;
    // The last column is now all zero, so no inverse exists. Unlike the affine case above, no
    // translation is kept.
    singular[15] = 0.0f;
    singular.invert();
    EXPECT_EQ(singular, Matrix4());
}

TEST(Matrix4, SetFromSegments) {
    Matrix4 matrix;
    // Here a Rect carries two end points: its last two numbers are the end's x and y, not a width
    // and height. The segment (10, 10) to (10, 60) is half as long as the source and turned by 90
    // degrees.
    ASSERT_TRUE(matrix.setFromSegments(Rect(0, 0, 100, 0), Rect(10, 10, 10, 60)));
    expectMaps(matrix, 0, 0, 10, 10);
    expectMaps(matrix, 100, 0, 10, 60);
    // Halfway along the source is 50 units, which scale to 25 along y: 10 + 25 = 35.
    expectMaps(matrix, 50, 0, 10, 35);
    EXPECT_EQ(matrix[10], 1.0f);
    EXPECT_EQ(matrix[15], 1.0f);
    EXPECT_EQ(matrix[2], 0.0f);

    ASSERT_TRUE(matrix.setFromSegments(Rect(3, 4, 7, 1), Rect(-2, 5, 10, 13)));
    expectMaps(matrix, 3, 4, -2, 5);
    expectMaps(matrix, 7, 1, 10, 13);

    // A segment moved only, far from the origin, gives the corners' difference exactly: through
    // the frames it came out ten-thousandths off.
    ASSERT_TRUE(matrix.setFromSegments(Rect(1147, 828, 1447, 908), Rect(1144, 976, 1444, 1056)));
    EXPECT_EQ(matrix, Matrix4().translate(-3, 148));

    Matrix4 unchanged;
    unchanged.translate(1, 2);
    // A source of zero length gives no direction or scale, so the call reports false and must
    // leave the matrix as it was.
    EXPECT_FALSE(unchanged.setFromSegments(Rect(5, 5, 5, 5), Rect(0, 0, 1, 1)));
    EXPECT_EQ(unchanged, Matrix4().translate(1, 2));
}

TEST(Rect, EdgesAndTransform) {
    Rect rect(1, 2, 10, 20);
    EXPECT_EQ(rect.right(), 11);
    EXPECT_EQ(rect.bottom(), 22);
    EXPECT_TRUE(rect.contains(5, 5));
    // Points lying on the left or bottom edge are outside.
    EXPECT_FALSE(rect.contains(1, 5));
    EXPECT_FALSE(rect.contains(5, 22));
    // Moving the right edge keeps x, so the width becomes 4 - 1 = 3; setX then shifts the whole
    // rectangle and keeps that width.
    rect.setRight(4);
    rect.setX(0);
    EXPECT_EQ(rect, Rect(0, 2, 3, 20));
    EXPECT_EQ(rect.size(), Rect(0, 0, 3, 20));

    const Rect turned = Rect(0, 0, 10, 20).transformed(Matrix4().rotateZ(90));
    EXPECT_NEAR(turned.x(), 0, 1e-5f);
    EXPECT_NEAR(turned.y(), 0, 1e-5f);
    // The far corner (10, 20) lands on (-20, 10), and the negative width is kept, not normalised.
    EXPECT_NEAR(turned.width(), -20, 1e-4f);
    EXPECT_NEAR(turned.height(), 10, 1e-4f);
}

TEST(Point, TextAndJsonForms) {
    Point point(1.5f, 2.0f, 0.5f);
    nlohmann::json out = nlohmann::json::object();
    ASSERT_TRUE(point.toJson(out));
    EXPECT_EQ(out.dump(), R"({"data":"1.500000,2.000000"})");
    EXPECT_EQ(point.toString(), "1.500000, 2.000000\tf:0.500000");

    Point parsed(0, 0, 0.7f);
    // Parsing y stops at the first character that is no part of the number, and neither the rest
    // nor a third value touches the pressure.
    EXPECT_TRUE(parsed.fromString(" 3.25,-4xyz,9"));
    EXPECT_EQ(parsed.getX(), 3.25f);
    EXPECT_EQ(parsed.getY(), -4.0f);
    EXPECT_EQ(parsed.getPressure(), 0.7f);
    // A missing comma is reported as false, while an unreadable or out-of-range number throws, so
    // callers have two kinds of failure to handle.
    EXPECT_FALSE(parsed.fromString("12.5"));
    EXPECT_THROW(parsed.fromString(",1"), std::invalid_argument);
    EXPECT_THROW(parsed.fromString("1e99,1"), std::out_of_range);

    ASSERT_TRUE(parsed.fromJson(VLCore::JsonData(nlohmann::json{{"x", 7}, {"y", 8.5}})));
    EXPECT_EQ(parsed.getX(), 7.0f);
    EXPECT_EQ(parsed.getY(), 8.5f);
    EXPECT_EQ(parsed.getPressure(), 0.7f);
}
