#pragma once

namespace VLCore {

class Matrix4;

// Bounds in the board's y-down coordinates. Width and height may be negative (see transformed).
class Rect {
public:
    Rect() = default;
    Rect(float x, float y, float width, float height)
        : m_x(x), m_y(y), m_width(width), m_height(height) {}

    float& x() { return m_x; }
    float& y() { return m_y; }
    float& width() { return m_width; }
    float& height() { return m_height; }
    float x() const { return m_x; }
    float y() const { return m_y; }
    float width() const { return m_width; }
    float height() const { return m_height; }

    float left() const { return m_x; }
    float top() const { return m_y; }
    float right() const { return m_x + m_width; }
    float bottom() const { return m_y + m_height; }
    Rect size() const { return Rect(0, 0, m_width, m_height); }

    bool set(float x, float y, float width, float height);
    void setX(float x) { m_x = x; }
    void setY(float y) { m_y = y; }
    void setRight(float right) { m_width = right - m_x; }
    void setBottom(float bottom) { m_height = bottom - m_y; }

    // Strict: points on an edge are outside.
    bool contains(float x, float y) const;
    // Maps the corner and the far corner; not normalised, so a rotation can give negative sizes.
    Rect transformed(const Matrix4& matrix) const;

    bool operator==(const Rect& other) const;
    bool operator!=(const Rect& other) const { return !(*this == other); }

private:
    float m_x = 0;
    float m_y = 0;
    float m_width = 0;
    float m_height = 0;
};

}  // namespace VLCore
