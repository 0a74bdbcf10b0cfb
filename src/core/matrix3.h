#pragma once

#include <array>

namespace VLCore {

// 3x3 float matrix, column by column (row r, column c at 3c + r); 2-D homogeneous form.
class Matrix3 {
public:
    Matrix3();

    float& operator[](int index) { return m_values[index]; }
    float operator[](int index) const { return m_values[index]; }
    Matrix3 operator*(const Matrix3& other) const;

    // The exact inverse; the determinant is not tested, callers never pass a singular matrix.
    static bool inverted(const Matrix3& source, Matrix3& result);

private:
    std::array<float, 9> m_values;
};

}  // namespace VLCore
