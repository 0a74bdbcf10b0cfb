#pragma once

#include <memory>

namespace VLRender::GL::Model {

// A growable array of (x, y) floats. clear keeps the memory so a model that is refilled reuses it.
class VertexBuffer {
public:
    // Growth starts here and doubles, so a stroke growing by a few floats per sample copies
    // its array a logarithmic number of times.
    static constexpr int kMinCapacity = 1024;

    VertexBuffer() = default;
    VertexBuffer(const VertexBuffer&) = delete;
    VertexBuffer& operator=(const VertexBuffer&) = delete;
    virtual ~VertexBuffer() = default;

    void reserve(int floats);
    void push(float value);
    float at(int index) const { return m_data[index]; }
    // Valid for capacity() floats; those past size() are zero.
    const float* data() const { return m_data.get(); }
    int size() const { return m_count; }
    int capacity() const { return m_capacity; }
    int vertexCount() const { return m_count / 2; }
    void clear() { m_count = 0; }

private:
    void grow(int floats);

    std::unique_ptr<float[]> m_data;
    int m_capacity = 0;
    int m_count = 0;
};

}  // namespace VLRender::GL::Model
