/*
 * Builds plane transforms from single steps or from a pair of segments, then composes, inverts and
 * applies them. The steps edit the sixteen floats in place and return the same object, so chained
 * calls take effect in the order written. Inversion takes a shorter path when the bottom row is
 * exactly 0 0 0 1, a row the steps leave untouched. Fitting one segment to another works in 3x3
 * matrices and comes back as an affine 4x4.
 */
#include "core/matrix4.h"

#include "core/matrix3.h"
#include "core/rect.h"

#include <algorithm>
#include <cmath>

namespace VLCore {
namespace {

// The single-precision value of pi / 180 the board has always rotated with.
constexpr float kRadiansPerDegree = 0.017453294f;

}  // namespace

Matrix4::Matrix4() {
    setIdentity();
}

Matrix4 Matrix4::affine(float a, float b, float c, float d, float tx, float ty) {
    Matrix4 matrix;
    matrix.m_values = {a, b, 0, 0, c, d, 0, 0, 0, 0, 1, 0, tx, ty, 0, 1};
    return matrix;
}

Matrix4 Matrix4::operator*(const Matrix4& other) const {
    Matrix4 product;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += m_values[4 * k + r] * other.m_values[4 * c + k];
            product.m_values[4 * c + r] = sum;
        }
    }
    return product;
}

Matrix4& Matrix4::setIdentity() {
    m_values = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return *this;
}

Matrix4& Matrix4::translate(float x, float y, float z) {
    const float offsets[3] = {x, y, z};
    // Each of the first three rows gains its offset times the bottom row. With an affine bottom
    // row only the last column changes: a translation of 10 moved by 5 becomes 15.
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 4; ++c) m_values[4 * c + row] += offsets[row] * m_values[4 * c + 3];
    return *this;
}

Matrix4& Matrix4::scale(float s) {
    return scale(s, s, s);
}

Matrix4& Matrix4::scale(float sx, float sy, float sz) {
    const float factors[3] = {sx, sy, sz};
    // Whole rows are multiplied, last column included, so a translation of 10 scaled by 2 becomes
    // 20.
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 4; ++c) m_values[4 * c + row] *= factors[row];
    return *this;
}

Matrix4& Matrix4::rotateZ(float degrees) {
    const float radians = degrees * kRadiansPerDegree;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    for (int column = 0; column < 4; ++column) {
        // Both old values are read first because each new row needs the two of them. At 90 degrees
        // (1, 0) goes to about (0, 1), which is down the screen.
        const float row0 = m_values[4 * column];
        const float row1 = m_values[4 * column + 1];
        m_values[4 * column] = c * row0 - s * row1;
        m_values[4 * column + 1] = s * row0 + c * row1;
    }
    return *this;
}

bool Matrix4::isAffine() const {
    return m_values[3] == 0 && m_values[7] == 0 && m_values[11] == 0 && m_values[15] == 1;
}

Matrix4& Matrix4::invert() {
    if (isAffine())
        invertAffine();
    else
        invertGeneral();
    return *this;
}

void Matrix4::invertAffine() {
    float* m = m_values.data();
    // Linear part: element (r, c) at 4c + r for r, c < 3.
    const float a = m[0], b = m[4], c = m[8];
    const float d = m[1], e = m[5], f = m[9];
    const float g = m[2], h = m[6], i = m[10];
    const float cofA = e * i - f * h, cofB = -(d * i - f * g), cofC = d * h - e * g;
    const float determinant = a * cofA + b * cofB + c * cofC;
    float inverse[9];  // row-major
    // The test is on the 3x3 determinant, so a uniform scale(0.02) counts as singular: its cube is
    // 0.000008. The identity then stands in for the linear part, and a translation of (5, 7) still
    // becomes (-5, -7).
    if (std::fabs(determinant) <= kSingularDeterminant) {
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::copy(identity, identity + 9, inverse);
    } else {
        const float inv = 1.0f / determinant;
        inverse[0] = cofA * inv;
        inverse[1] = -(b * i - c * h) * inv;
        inverse[2] = (b * f - c * e) * inv;
        inverse[3] = cofB * inv;
        inverse[4] = (a * i - c * g) * inv;
        inverse[5] = -(a * f - c * d) * inv;
        inverse[6] = cofC * inv;
        inverse[7] = -(a * h - b * g) * inv;
        inverse[8] = (a * e - b * d) * inv;
    }
    // The old translation is saved because the loop overwrites it row by row, while each new
    // component, minus the inverse linear part times t, needs all three.
    const float t[3] = {m[12], m[13], m[14]};
    for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 3; ++col) m[4 * col + r] = inverse[3 * r + col];
        m[12 + r] =
            -(inverse[3 * r] * t[0] + inverse[3 * r + 1] * t[1] + inverse[3 * r + 2] * t[2]);
    }
}

void Matrix4::invertGeneral() {
    // m points at the live elements, so the cofactors are gathered in inv and nothing is written
    // back until the determinant is known.
    const float* m = m_values.data();
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] +
             m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
             m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] +
             m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
              m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
             m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] +
             m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] -
             m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] +
              m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] -
             m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] +
              m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] -
              m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] -
             m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];

    // The first column times the first row of inv gives the determinant without further cofactors.
    const float determinant = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // Here the whole matrix becomes the identity, translation included, unlike in the affine path.
    if (std::fabs(determinant) <= kSingularDeterminant) {
        setIdentity();
        return;
    }
    for (int k = 0; k < 16; ++k) m_values[k] = inv[k] / determinant;
}

namespace {

// A scale this close to 1 is no change a person makes; it is the rounding of the corners.
constexpr float kSameLength = 1e-5f;

bool sameLength(float a, float b) {
    // The tolerance grows with the first value but never drops below 0.00001: at 500 it is 0.005.
    return std::fabs(a - b) <= kSameLength * std::max(1.0f, std::fabs(a));
}

}  // namespace

bool Matrix4::setFromSegments(const Rect& from, const Rect& to) {
    const float x0 = from.x(), y0 = from.y(), x1 = from.width(), y1 = from.height();
    const float length = std::sqrt((x0 - x1) * (x0 - x1) + (y0 - y1) * (y0 - y1));
    if (length == 0.0f) return false;
    const float t0x = to.x(), t0y = to.y(), t1x = to.width(), t1y = to.height();
    // Moved only, neither turned nor scaled: the corners' difference is the translation itself.
    // Worked out through the frames in single precision it comes out ten-thousandths off, and
    // boards that place a widget from a page's corners and from a move's would differ.
    if (sameLength(x1 - x0, t1x - t0x) && sameLength(y1 - y0, t1y - t0y)) {
        *this = Matrix4().translate(t0x - x0, t0y - y0);
        return true;
    }

    // The first frame has its origin at the segment's start and its second axis along the segment,
    // so (0, length) is the segment's end. Its axes are perpendicular unit vectors, which keeps
    // the determinant near 1 and meets the precondition of Matrix3::inverted.
    const float ux = (x1 - x0) / length, uy = (y1 - y0) / length;
    Matrix3 fromFrame;
    fromFrame[0] = uy, fromFrame[1] = -ux, fromFrame[2] = 0;
    fromFrame[3] = ux, fromFrame[4] = uy, fromFrame[5] = 0;
    fromFrame[6] = x0, fromFrame[7] = y0, fromFrame[8] = 1;

    // The second frame is scaled by the first segment's length, which makes the result scale by
    // the ratio of the two lengths.
    Matrix3 toFrame;
    // From (0, 0)-(10, 0) to (5, 5)-(5, 25) these entries are 2, 0, 0, 2: twice the size. A target
    // without length makes them all 0, and every point then lands on its start.
    toFrame[0] = (t1y - t0y) / length, toFrame[1] = (t0x - t1x) / length, toFrame[2] = 0;
    toFrame[3] = (t1x - t0x) / length, toFrame[4] = (t1y - t0y) / length, toFrame[5] = 0;
    toFrame[6] = t0x, toFrame[7] = t0y, toFrame[8] = 1;

    Matrix3 fromInverse;
    Matrix3::inverted(fromFrame, fromInverse);
    // The right factor acts first: a point is read in the first frame, then placed by the second.
    // In the example above (10, 0) becomes (0, 10) and then (5, 25).
    const Matrix3 result = toFrame * fromInverse;

    *this = affine(result[0], result[1], result[3], result[4], result[6], result[7]);
    return true;
}

void Matrix4::map(float x, float y, float& outX, float& outY) const {
    // There is no division by w, so the result holds for affine matrices. x and y are copies, so
    // the outputs may be the caller's same variables.
    outX = m_values[0] * x + m_values[4] * y + m_values[12];
    outY = m_values[1] * x + m_values[5] * y + m_values[13];
}

}  // namespace VLCore
