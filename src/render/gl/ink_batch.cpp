/*
 * Merges many triangle strips of different colours into one strip, so that a single draw call
 * covers many of them. A pass starts with begin, adds strips, and needs a final flush, since add
 * flushes by itself only once a chunk is full.
 */
#include "render/gl/ink_batch.h"

#include "render/color.h"

#include <cmath>

namespace VLRender::GL {

namespace {

uint8_t toByte(float component) {
    const float clamped = component < 0.0f ? 0.0f : component > 1.0f ? 1.0f : component;
    // Rounds to nearest: 0.5 becomes 127.5 and is stored as 128.
    return static_cast<uint8_t>(std::lround(clamped * 255.0f));
}

}  // namespace

void InkBatch::begin(std::shared_ptr<InkStripProgram> program, const VLCore::Matrix4& mvp) {
    m_program = std::move(program);
    m_mvp = mvp;
    m_vertices.clear();
}

void InkBatch::add(const float* xy, int floats, const Color& colour) {
    const int count = floats / 2;
    if (count <= 2) return;
    const InkStripProgram::Vertex first{
        xy[0],
        xy[1],
        {toByte(colour.r()), toByte(colour.g()), toByte(colour.b()), toByte(colour.a())}};
    // Repeating the last vertex and the new first one joins strips without visible ink: A B C and
    // D E F become A B C C D D E F, whose four linking triangles have no area.
    if (!m_vertices.empty()) {
        m_vertices.push_back(m_vertices.back());
        m_vertices.push_back(first);
    }
    m_vertices.reserve(m_vertices.size() + static_cast<size_t>(count));
    InkStripProgram::Vertex vertex = first;
    for (int i = 0; i < count; ++i) {
        vertex.x = xy[2 * i];
        vertex.y = xy[2 * i + 1];
        m_vertices.push_back(vertex);
    }
    // Checked after a whole strip, so no strip is split and a chunk may exceed the limit.
    if (m_vertices.size() >= kChunkVertices) flush();
}

void InkBatch::flush() {
    if (m_vertices.empty() || !m_program) return;
    initializeOpenGLFunctions();
    if (!m_buffer) glGenBuffers(1, &m_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    // A new store each time: the driver need not wait for the chunk drawn before.
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(m_vertices.size() * sizeof(InkStripProgram::Vertex)),
                 m_vertices.data(), GL_STREAM_DRAW);
    m_program->drawStrip(m_buffer, static_cast<int>(m_vertices.size()), m_mvp.data());
    m_vertices.clear();
    glFlush();
}

void InkBatch::release() {
    if (m_buffer) {
        initializeOpenGLFunctions();
        glDeleteBuffers(1, &m_buffer);
        m_buffer = 0;
    }
    // Swapping with an empty vector gives the memory back; clear would keep the capacity.
    std::vector<InkStripProgram::Vertex>().swap(m_vertices);
}

}  // namespace VLRender::GL
