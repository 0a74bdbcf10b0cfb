/*
 * Keeps bounds as an origin plus a size, so the far edges are sums, and mapping a rectangle turns
 * two mapped corners back into an origin and a size.
 */
#include "core/rect.h"

#include "core/matrix4.h"

namespace VLCore {

bool Rect::set(float x, float y, float width, float height) {
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
    return true;
}

bool Rect::contains(float x, float y) const {
    // With a negative width or height the far edge lies before the near one, so such a rectangle
    // contains no point.
    return x > left() && x < right() && y > top() && y < bottom();
}

Rect Rect::transformed(const Matrix4& matrix) const {
    float x0, y0, x1, y1;
    matrix.map(m_x, m_y, x0, y0);
    matrix.map(right(), bottom(), x1, y1);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool Rect::operator==(const Rect& other) const {
    return m_x == other.m_x && m_y == other.m_y && m_width == other.m_width &&
           m_height == other.m_height;
}

}  // namespace VLCore
