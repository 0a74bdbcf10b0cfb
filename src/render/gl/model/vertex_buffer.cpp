/*
 * Manages the memory of a growable float array; a change to another nonzero capacity copies the
 * floats in use to a new block, which ends the life of pointers taken from data().
 */
#include "render/gl/model/vertex_buffer.h"

#include <algorithm>

namespace VLRender::GL::Model {

void VertexBuffer::reserve(int floats) {
    if (!m_data && floats > 0) grow(floats);
}

void VertexBuffer::ensureCapacity(int floats) {
    if (floats <= m_capacity) return;
    // From a capacity of 1000, asking for 1200 gives 2000 and asking for 3000 gives 3000.
    grow(m_data ? std::max(floats, m_capacity * 2) : floats);
}

void VertexBuffer::shrinkToFit() {
    if (m_count == m_capacity) return;
    if (m_count == 0) {
        m_data.reset();
        m_capacity = 0;
        return;
    }
    grow(m_count);
}

void VertexBuffer::push(float value) {
    if (m_count == m_capacity) grow(std::max(kMinCapacity, m_capacity * 2));
    m_data[m_count++] = value;
}

// floats must not be below m_count, or the copy would overrun the new block.
void VertexBuffer::grow(int floats) {
    std::unique_ptr<float[]> resized(new float[floats]);
    std::copy(m_data.get(), m_data.get() + m_count, resized.get());
    m_data = std::move(resized);
    m_capacity = floats;
}

}  // namespace VLRender::GL::Model
