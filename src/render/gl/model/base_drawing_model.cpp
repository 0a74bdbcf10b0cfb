/*
 * Keeps a model's vertices in memory and copies them to a GL buffer, with a buffer state deciding
 * what a draw does: a new model gets its buffers, a created one is handed to its program. Updates
 * and releases requested from outside are wrapped in missions and posted to the render service's
 * queue, which is reached through the weakly held context; once the context is gone, requests are
 * dropped. Two counters record how much the GL buffer holds and has room for, so that appended
 * vertices can be uploaded alone.
 */
#include "render/gl/model/base_drawing_model.h"

#include "core/hub/channel_board.h"
#include "core/rect.h"
#include "mission/graphic_resource_mission.h"
#include "render/camera.h"
#include "render/context.h"
#include "render/gl/gl_program.h"
#include "render/gl/gl_render_service.h"
#include "render/gl/program_service.h"
#include "render/render_parameters.h"
#include "render/scene/main_screen.h"
#include "render/transform.h"

#include <QOpenGLContext>

namespace VLRender::GL::Model {

using velorin::mission::graphic_resource_mission;

namespace {

// A missing board or main screen counts as not mirrored.
bool boardMirrored() {
    const auto board = VLCore::getChannelBoard();
    const auto screen = board ? board->getMainScreen() : nullptr;
    return screen && screen->isMirrored();
}

}  // namespace

BaseDrawingModel::~BaseDrawingModel() {
    if (m_bufferState != kReleased) handOffBuffer(m_positionBuffer);
    m_bufferState = kReleased;
}

void BaseDrawingModel::createBuffers() {
    // Has to come before the other gl calls, which go through the functions it resolves for the
    // current context.
    initializeOpenGLFunctions();
    if (!m_positionBuffer) glGenBuffers(1, &m_positionBuffer);
    updateBuffers();
    m_bufferState = kCreated;
}

void BaseDrawingModel::updateBuffers() {
    if (!m_positionBuffer) return;
    glBindBuffer(GL_ARRAY_BUFFER, m_positionBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_positions.size()) * sizeof(float),
                 m_positions.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_uploadedFloats = m_bufferCapacityFloats = m_positions.size();
}

void BaseDrawingModel::uploadAppendedVertices() {
    if (!m_positionBuffer) return;
    const int count = m_positions.size();
    // Fewer floats than were uploaded means the array was refilled, so the whole of it is sent
    // again. An equal count is taken as no change: vertices rewritten to the same length need
    // updateBuffers.
    if (count < m_uploadedFloats) return updateBuffers();
    if (count == m_uploadedFloats) return;
    glBindBuffer(GL_ARRAY_BUFFER, m_positionBuffer);
    // Say 8 floats are uploaded and the array has room for 1024. Appending 2 makes storage for
    // 1024 and writes all 10; appending 2 more writes only floats 10 and 11.
    if (count > m_bufferCapacityFloats) {
        // The GL storage grows with the vertex array's capacity: the copy happens once per
        // growth, and later appends write into storage already in place. Dynamic: it is written
        // again for every sample, which a static buffer is not meant for (drivers move or warn
        // about it).
        m_bufferCapacityFloats = m_positions.capacity();
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(m_bufferCapacityFloats) * sizeof(float), nullptr,
                     GL_DYNAMIC_DRAW);
        // The new storage starts with undefined contents, so the old vertices are written again
        // along with the tail.
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count) * sizeof(float),
                        m_positions.data());
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(m_uploadedFloats) * sizeof(float),
                        static_cast<GLsizeiptr>(count - m_uploadedFloats) * sizeof(float),
                        m_positions.data() + m_uploadedFloats);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_uploadedFloats = count;
}

void BaseDrawingModel::releaseBuffers() {
    if (m_positionBuffer) {
        glDeleteBuffers(1, &m_positionBuffer);
        m_positionBuffer = 0;
    }
    m_uploadedFloats = m_bufferCapacityFloats = 0;
    // draw skips a released model until setBufferState or createBuffers changes the state.
    m_bufferState = kReleased;
}

bool BaseDrawingModel::matrixFor(const Transform& world, VLCore::Matrix4& mvp) {
    RenderParameters* parameters = world.getParameters();
    Camera* camera = parameters ? parameters->getCamera() : nullptr;
    if (!camera) return false;
    VLCore::Matrix4 projection = camera->getProjection().getMatrix();
    // A mirrored main screen shows the board upside down: the y scale and offset flip.
    if (boardMirrored()) {
        projection[5] = -projection[5];
        projection[13] = -projection[13];
    }
    mvp = projection * camera->getViewMatrix().getMatrix() * world.getMatrix();
    return true;
}

void BaseDrawingModel::draw(const Transform& world) {
    VLCore::Matrix4 mvp;
    if (!matrixFor(world, mvp)) return;
    const auto context = m_context.lock();
    // Read once, because another thread may change the id between the test and the lookup. The
    // lookup is repeated while no program is held or the id differs from the bound one.
    const int programId = m_programId;
    if (context && programId != 0 && (!m_program || m_boundProgramId != programId))
        bindProgram(context->getRenderService());
    // The pass that creates the buffers draws nothing, so another render is requested to show the
    // model.
    if (m_bufferState == kNew) {
        createBuffers();
        if (context) context->requestRender(1);
    } else if (m_bufferState == kCreated && m_program) {
        m_program->draw(this, mvp.data());
    }
}

void BaseDrawingModel::requestRelease() {
    postMission(graphic_resource_mission::kReleaseBuffers, nullptr);
}

void BaseDrawingModel::requestUpdate(int part) {
    // A new model needs no request, since createBuffers uploads the vertices as they are by then.
    // Part 0 is the vertices; derived models handle other parts before calling here.
    if (m_bufferState != kCreated || part != 0) return;
    postFunction([this] { updateBuffers(); });
}

void BaseDrawingModel::setVertices(const float* values, int count) {
    m_positions.clear();
    for (int i = 0; i < count; ++i) m_positions.push(values[i]);
    requestUpdate(0);
}

void BaseDrawingModel::setRect(const VLCore::Rect& rect) {
    m_positions.clear();
    // The order matters beyond the strip: texture coordinates are matched to these corners by
    // index, and BorderedRectangleModel takes its size from floats 0, 1, 6 and 7.
    const float corners[8] = {rect.left(),  rect.top(), rect.left(),  rect.bottom(),
                              rect.right(), rect.top(), rect.right(), rect.bottom()};
    for (float value : corners) m_positions.push(value);
    requestUpdate(0);
}

// Only the array grows; the GL buffer follows when uploadAppendedVertices or updateBuffers runs.
void BaseDrawingModel::addVertex(float x, float y) {
    m_positions.push(x);
    m_positions.push(y);
}

bool BaseDrawingModel::bindProgram(const std::shared_ptr<RenderService>& renderService) {
    const int programId = m_programId;
    // With a service of another type nothing is looked up, and the result tells whether an earlier
    // program is still held.
    if (auto gl = std::dynamic_pointer_cast<GLRenderService>(renderService)) {
        m_program = gl->getProgramService()->getProgram(programId);
        m_boundProgramId = programId;
    }
    return m_program != nullptr;
}

std::shared_ptr<GLRenderService> BaseDrawingModel::getGLRenderService() const {
    const auto context = m_context.lock();
    return context ? std::dynamic_pointer_cast<GLRenderService>(context->getRenderService())
                   : nullptr;
}

void BaseDrawingModel::postFunction(std::function<void()> work) {
    postMission(graphic_resource_mission::kRunFunction, std::move(work));
}

void BaseDrawingModel::postMission(int kind, std::function<void()> work) {
    const auto service = getGLRenderService();
    if (!service) return;
    auto mission = std::make_shared<graphic_resource_mission>(kind);
    // The target lets posted functions use a bare this. shared_from_this throws when no shared_ptr
    // owns the model, so this must not be reached from a constructor or destructor; handOffBuffer
    // posts without a target for that reason.
    mission->set_target(shared_from_this());
    if (work) mission->set_function(std::move(work));
    service->getMissionQueue().post(mission);
}

void BaseDrawingModel::handOffBuffer(GLuint& buffer) {
    if (!buffer) return;
    if (const auto service = getGLRenderService()) {
        auto mission =
            std::make_shared<graphic_resource_mission>(graphic_resource_mission::kRunFunction);
        // The name is copied because the model is gone by the time this runs, and its GL functions
        // with it; they are taken from the current context instead.
        mission->set_function([name = buffer] {
            if (QOpenGLContext* context = QOpenGLContext::currentContext())
                context->functions()->glDeleteBuffers(1, &name);
        });
        service->getMissionQueue().post(mission);
    }
    buffer = 0;
}

}  // namespace VLRender::GL::Model
