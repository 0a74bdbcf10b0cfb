#include "render/gl/model/vertex_buffer.h"

#include <algorithm>

namespace VLRender::GL::Model {

void VertexBuffer::reserve(int floats) {
    if (!m_data && floats > 0) grow(floats);
}

void VertexBuffer::push(float value) {
    if (m_count == m_capacity) grow(std::max(kMinCapacity, m_capacity * 2));
    m_data[m_count++] = value;
}

void VertexBuffer::grow(int floats) {
    // Zeroed now, while the copy runs anyway: later pushes then write to memory that is already
    // mapped, and the whole capacity can be handed to GL.
    std::unique_ptr<float[]> bigger(new float[floats]());
    std::copy(m_data.get(), m_data.get() + m_count, bigger.get());
    m_data = std::move(bigger);
    m_capacity = floats;
}

}  // namespace VLRender::GL::Model
