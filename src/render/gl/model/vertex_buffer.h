#pragma once

#include <memory>

namespace VLRender::GL::Model {

// A growable array of (x, y) floats. clear keeps the memory so a model that is refilled reuses it.
class VertexBuffer {
public:
    // Growth by push starts here and doubles, so a strip growing a few floats at a time copies
    // its array a logarithmic number of times.
    static constexpr int kMinCapacity = 1024;

    VertexBuffer() = default;
    VertexBuffer(const VertexBuffer&) = delete;
    VertexBuffer& operator=(const VertexBuffer&) = delete;
    virtual ~VertexBuffer() = default;

    // Allocates that many floats, on an empty buffer only.
    void reserve(int floats);
    // Room for at least that many floats: exactly that many for an empty buffer, else at least
    // twice the capacity, so that a strip sized as it grows copies its array a logarithmic
    // number of times.
    void ensureCapacity(int floats);
    // The capacity becomes the size.
    void shrinkToFit();
    void push(float value);
    void push(float x, float y) {
        push(x);
        push(y);
    }
    float at(int index) const { return m_data[index]; }
    // Valid for size() floats.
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
