#pragma once

#include <array>

namespace VLCore {

class Rect;

// 4x4 float matrix stored column by column (row r, column c at 4c + r), the layout OpenGL takes
// untransposed. Points are column vectors; every operation multiplies on the left (M = Op * M),
// so it acts after what the matrix already holds, in the parent's coordinates.
class Matrix4 {
public:
    // Determinants at or below this (absolute) count as singular when inverting.
    static constexpr float kSingularDeterminant = 0.00001f;

    Matrix4();
    // The 2-D affine transform x' = a*x + c*y + tx, y' = b*x + d*y + ty.
    static Matrix4 affine(float a, float b, float c, float d, float tx, float ty);

    float& operator[](int index) { return m_values[index]; }
    float operator[](int index) const { return m_values[index]; }
    const float* data() const { return m_values.data(); }

    // this * other: other's transform first, then this one.
    Matrix4 operator*(const Matrix4& other) const;
    bool operator==(const Matrix4& other) const { return m_values == other.m_values; }
    bool operator!=(const Matrix4& other) const { return m_values != other.m_values; }

    Matrix4& setIdentity();
    Matrix4& translate(float x, float y, float z = 0.0f);
    Matrix4& scale(float s);
    Matrix4& scale(float sx, float sy, float sz = 1.0f);
    // Clockwise on screen in the board's y-down coordinates.
    Matrix4& rotateZ(float degrees);
    Matrix4& rotate(float degrees) { return rotateZ(degrees); }
    // Singular matrices fall back to the identity (the linear part only, for affine matrices).
    Matrix4& invert();

    // The similarity transform taking segment `from` onto segment `to`; each Rect carries the
    // points (x0, y0, x1, y1) in its four fields. False, unchanged, when `from` has no length.
    bool setFromSegments(const Rect& from, const Rect& to);

    // Maps the point (x, y, 0).
    void map(float x, float y, float& outX, float& outY) const;

private:
    bool isAffine() const;
    void invertAffine();
    void invertGeneral();

    std::array<float, 16> m_values;
};

}  // namespace VLCore
