#pragma once

#include "core/matrix4.h"
#include "render/gl/model/vertex_buffer.h"

#include <QOpenGLFunctions>

#include <atomic>
#include <functional>
#include <memory>

namespace VLCore {
class Rect;
}

namespace VLRender {
class Context;
class RenderService;
class Transform;
}  // namespace VLRender

namespace VLRender::GL {
class GLProgram;
class GLRenderService;
}  // namespace VLRender::GL

namespace VLRender::GL::Model {

// The GPU side of one visual element: its 2-D vertices, the GL buffers holding them and the
// program that draws them. GL work requested off the GL thread is posted to the render
// service's mission queue. Always made with make_shared.
class BaseDrawingModel : public std::enable_shared_from_this<BaseDrawingModel>,
                         protected QOpenGLFunctions {
public:
    // Buffer states.
    static constexpr int kNew = 0;
    static constexpr int kCreated = 2;
    static constexpr int kReleased = 4;

    explicit BaseDrawingModel(int programId = 0) : m_programId(programId) {}
    BaseDrawingModel(const BaseDrawingModel&) = delete;
    BaseDrawingModel& operator=(const BaseDrawingModel&) = delete;
    // Never touches GL itself: buffers still alive are handed to the GL thread.
    virtual ~BaseDrawingModel();

    // GL thread.
    virtual void createBuffers();
    // GL thread: uploads every vertex again.
    virtual void updateBuffers();
    virtual void releaseBuffers();
    virtual void draw(const Transform& world);
    // Any thread: post the work to the GL thread.
    virtual void requestRelease();
    virtual void requestUpdate(int part);

    // GL thread: uploads only the vertices appended since the last upload, so a growing strip
    // costs its new tail and not its whole length.
    void uploadAppendedVertices();
    // Whether vertices are waiting for uploadAppendedVertices.
    bool hasVerticesToUpload() const {
        return m_positionBuffer && m_positions.size() != m_uploadedFloats;
    }

    // The matrix a draw with this world transform uploads: the pass's camera (projection, flipped
    // while the board is mirrored, and view) times the world. False without a camera.
    static bool matrixFor(const Transform& world, VLCore::Matrix4& mvp);

    void setContext(const std::shared_ptr<Context>& context) { m_context = context; }
    std::shared_ptr<Context> getContext() const { return m_context.lock(); }
    void setVertices(const float* values, int count);
    // Four vertices (left, top), (left, bottom), (right, top), (right, bottom): a strip that
    // covers the rectangle.
    void setRect(const VLCore::Rect& rect);
    void addVertex(float x, float y);
    void clearVertices() { m_positions.clear(); }
    int getVertexCount() const { return m_positions.vertexCount(); }
    const VertexBuffer& getPositions() const { return m_positions; }
    // For owners that append many vertices at once; nothing is uploaded.
    VertexBuffer& positions() { return m_positions; }
    GLuint getPositionBuffer() const { return m_positionBuffer; }
    void setMatrix(const VLCore::Matrix4& matrix) { m_matrix = matrix; }
    const VLCore::Matrix4& getMatrix() const { return m_matrix; }
    int getBufferState() const { return m_bufferState; }
    void setBufferState(int state) { m_bufferState = state; }
    int getProgramId() const { return m_programId; }
    std::shared_ptr<GLProgram> getProgram() const { return m_program; }

    bool bindProgram(const std::shared_ptr<RenderService>& renderService);
    std::shared_ptr<GLRenderService> getGLRenderService() const;

protected:
    // Kind-3 mission running `work` on the GL thread with this model kept alive until it ran.
    void postFunction(std::function<void()> work);
    // For destructors: the buffer is deleted on the GL thread by a mission that holds only its
    // name; the name is forgotten here.
    void handOffBuffer(GLuint& buffer);

    VertexBuffer m_positions;
    GLuint m_positionBuffer = 0;
    int m_bufferState = kNew;
    VLCore::Matrix4 m_matrix;
    std::shared_ptr<GLProgram> m_program;
    // Set on any thread; the GL thread binds that program at its next draw.
    std::atomic<int> m_programId;
    // The id m_program was looked up for (GL thread).
    int m_boundProgramId = 0;
    // Weak: queued missions hold the model, and the context holds the queue.
    std::weak_ptr<Context> m_context;

private:
    void postMission(int kind, std::function<void()> work);

    int m_uploadedFloats = 0;
    int m_bufferCapacityFloats = 0;
};

}  // namespace VLRender::GL::Model
