/*
 * Multiplies and inverts 3x3 matrices held column by column, writing each result from values that
 * are no longer being changed.
 */
#include "core/matrix3.h"

namespace VLCore {

Matrix3::Matrix3() : m_values{1, 0, 0, 0, 1, 0, 0, 0, 1} {}

Matrix3 Matrix3::operator*(const Matrix3& other) const {
    // A separate product keeps both operands intact while cells are summed, so m = m * n works.
    Matrix3 product;
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            float sum = 0;
            for (int k = 0; k < 3; ++k) sum += m_values[3 * k + r] * other.m_values[3 * c + k];
            product.m_values[3 * c + r] = sum;
        }
    }
    return product;
}

bool Matrix3::inverted(const Matrix3& s, Matrix3& result) {
    // Element (row r, column c) is s[3c + r].
    const float a = s[0], b = s[3], c = s[6];
    // All nine elements are copied out before the first write, so source and result may be the
    // same matrix.
    const float d = s[1], e = s[4], f = s[7];
    const float g = s[2], h = s[5], i = s[8];
    const float cofA = e * i - f * h, cofB = -(d * i - f * g), cofC = d * h - e * g;
    const float inverseDeterminant = 1.0f / (a * cofA + b * cofB + c * cofC);
    // The inverse is the transposed cofactor matrix over the determinant.
    result[0] = cofA * inverseDeterminant;
    // cofB belongs to row 0, column 1 and lands in row 1, column 0. For a diagonal of 2, 4, 1 the
    // determinant is 8 and result[0] is 4 / 8 = 0.5.
    result[1] = cofB * inverseDeterminant;
    result[2] = cofC * inverseDeterminant;
    result[3] = -(b * i - c * h) * inverseDeterminant;
    result[4] = (a * i - c * g) * inverseDeterminant;
    result[5] = -(a * h - b * g) * inverseDeterminant;
    result[6] = (b * f - c * e) * inverseDeterminant;
    result[7] = -(a * f - c * d) * inverseDeterminant;
    result[8] = (a * e - b * d) * inverseDeterminant;
    return true;
}

}  // namespace VLCore
