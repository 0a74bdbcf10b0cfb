#pragma once

#include "core/matrix4.h"
#include "render/gl/ink_strip_program.h"

#include <QOpenGLFunctions>

#include <memory>
#include <vector>

namespace VLRender {
class Color;
}

namespace VLRender::GL {

// Finished strokes drawn with as few GL calls as possible: each stroke's strip follows the one
// before it, joined by two repeated vertices (triangles without area, which cover nothing), its
// colour in every vertex. The strips go to GL in chunks through one buffer; in each draw they
// blend in the order they were added, as one draw per stroke would. GL thread only.
class InkBatch : protected QOpenGLFunctions {
public:
    // Vertices gathered before a chunk goes to GL: the driver keeps memory for the largest draw
    // it was given, and a few hundred draws cost a page of thousands of strokes little.
    static constexpr size_t kChunkVertices = 4096;

    InkBatch() = default;
    InkBatch(const InkBatch&) = delete;
    InkBatch& operator=(const InkBatch&) = delete;
    // The buffer must have gone with release() on the GL thread.
    ~InkBatch() = default;

    // Strips added from now on are drawn with this program and matrix.
    void begin(std::shared_ptr<InkStripProgram> program, const VLCore::Matrix4& mvp);
    // A strip of floats / 2 vertices (x, y pairs); fewer than three cover nothing.
    void add(const float* xy, int floats, const Color& colour);
    // Draws what was gathered and flushes it to GL: a software rasteriser otherwise bins every
    // chunk of a pass before it rasterises any, and keeps the memory that took after the pass;
    // flushed, it rasterises each while the next is gathered.
    void flush();
    // Deletes the buffer; the memory of the gathered vertices goes too.
    void release();
    GLuint buffer() const { return m_buffer; }

private:
    std::shared_ptr<InkStripProgram> m_program;
    VLCore::Matrix4 m_mvp;
    std::vector<InkStripProgram::Vertex> m_vertices;
    GLuint m_buffer = 0;
};

}  // namespace VLRender::GL
