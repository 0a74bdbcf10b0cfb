#include "render/gl/gl_stroke_element.h"

#include "core/datamodel/stroke.h"
#include "render/gl/ink_batch.h"
#include "render/gl/model/base_drawing_model.h"
#include "render/gl/model/colored_triangle_model.h"
#include "render/transform.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <algorithm>
#include <cmath>

namespace VLRender::GL {

namespace {

// The least half-width for the frame being drawn, with the viewport the frame set.
float leastHalfWidthIn(const Transform& world) {
    VLCore::Matrix4 mvp;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context || !Model::BaseDrawingModel::matrixFor(world, mvp)) return 0.0f;
    GLint viewport[4] = {};
    context->functions()->glGetIntegerv(GL_VIEWPORT, viewport);
    return GLStrokeElement::leastHalfWidth(mvp, viewport[2], viewport[3]);
}

}  // namespace

float GLStrokeElement::leastHalfWidth(const VLCore::Matrix4& mvp, int frameWidth, int frameHeight) {
    const float w = std::fabs(mvp[15]);
    if (frameWidth <= 0 || frameHeight <= 0 || !(w > 0.0f)) return 0.0f;
    // Pixels covered by one unit along each axis of the band's coordinates (clip space spans 2
    // per side); the band may lie along either.
    const float halfWidth = 0.5f * static_cast<float>(frameWidth) / w;
    const float halfHeight = 0.5f * static_cast<float>(frameHeight) / w;
    const float alongX = std::hypot(mvp[0] * halfWidth, mvp[1] * halfHeight);
    const float alongY = std::hypot(mvp[4] * halfWidth, mvp[5] * halfHeight);
    const float pixels = std::min(alongX, alongY);
    if (!(pixels > 0.0f) || !std::isfinite(pixels)) return 0.0f;
    return 0.5f * kThinnestBandPixels / pixels;
}

GLStrokeElement::GLStrokeElement(std::shared_ptr<Context> context)
    : StrokeElement(std::move(context)) {}

GLStrokeElement::~GLStrokeElement() {
    if (m_model) m_model->requestRelease();
    m_model.reset();
    if (m_stroke) m_stroke->setChangedCallback(nullptr);
}

bool GLStrokeElement::bindModel(std::shared_ptr<VLCore::DataModel::BaseModel> model) {
    VisualElement::bindModel(model);
    auto stroke = std::dynamic_pointer_cast<VLCore::DataModel::Stroke>(model);
    if (!stroke) return false;
    m_strokeId = stroke->getId();
    m_stroke = stroke;
    m_color.fromString(stroke->getPenStyle().getStrokeColor());
    m_penWidth = stroke->getPenStyle().getStrokeThickness();
    m_nextSampleIndex = 0;
    if (stroke->isFinished()) {
        // A finished stroke, as a page brings thousands: its band is made where it is drawn,
        // at the frame's scale, and nothing it reports changes it.
        bindFinished();
        return true;
    }
    m_model = makeModel();
    m_tessellator = std::make_unique<StrokeTessellator>();
    // The stroke calls back on the thread that adds samples, possibly under its own lock: only
    // ask for a frame. A weak reference, since the stroke may outlive this element.
    std::weak_ptr<UIElement> self = weak_from_this();
    stroke->setChangedCallback(
        [self](VLCore::DataModel::BaseModel*, VLCore::DataModel::ModelChangeEvent) {
            if (auto element = self.lock()) element->invalidate(true);
        });
    tessellate();
    return true;
}

bool GLStrokeElement::onModelChanged(int event, std::shared_ptr<VLCore::DataModel::BaseModel> model,
                                     int detail) {
    VisualElement::onModelChanged(event, std::move(model), detail);
    notePlacement();
    return true;
}

void GLStrokeElement::setTransform(const VLCore::Matrix4& matrix) {
    StrokeElement::setTransform(matrix);
    notePlacement();
}

void GLStrokeElement::notePlacement() {
    static const VLCore::Matrix4 kIdentity;
    m_ownPlacement = getLocalTransform().getMatrix() != kIdentity;
}

void GLStrokeElement::tessellate() {
    Model::VertexBuffer& strip = m_model->positions();
    m_stroke->lock();
    const std::vector<VLCore::DataModel::StylusPoint>& points = m_stroke->getPoints();
    const int count = static_cast<int>(points.size());
    if (m_stroke->isFinished()) m_finished = true;
    // Sized to the samples present: no room is kept that the band never takes.
    strip.ensureCapacity(StrokeTessellator::maxFloats(count));
    m_nextSampleIndex = m_tessellator->tessellate(points.data(), count, m_nextSampleIndex,
                                                  bandWidth(m_leastHalfWidth), strip);
    if (m_finished) {
        m_tessellator->close(points.data(), count, bandWidth(m_leastHalfWidth), strip);
        m_nextSampleIndex = count;
        m_tessellator.reset();
    }
    m_stroke->unlock();
    if (m_finished) measureBand();
}

void GLStrokeElement::bindFinished() {
    m_stroke->lock();
    const std::vector<VLCore::DataModel::StylusPoint>& points = m_stroke->getPoints();
    m_finished = true;
    m_nextSampleIndex = static_cast<int>(points.size());
    m_bandBounds = StrokeTessellator::bounds(points.data(), m_nextSampleIndex, bandWidth(0.0f));
    m_stroke->unlock();
}

void GLStrokeElement::retessellate(Model::VertexBuffer& strip, float leastHalfWidth) const {
    StrokeTessellator tessellator;
    m_stroke->lock();
    // The samples the band was closed with: any that came after a finished stroke never
    // counted.
    const int count = std::min(m_nextSampleIndex, m_stroke->getPointCount());
    const VLCore::DataModel::StylusPoint* points = m_stroke->getPoints().data();
    strip.ensureCapacity(strip.size() + StrokeTessellator::maxFloats(count));
    tessellator.tessellate(points, count, 0, bandWidth(leastHalfWidth), strip);
    tessellator.close(points, count, bandWidth(leastHalfWidth), strip);
    m_stroke->unlock();
}

void GLStrokeElement::remakeBand(float leastHalfWidth) {
    m_leastHalfWidth = leastHalfWidth;
    Model::VertexBuffer& strip = m_model->positions();
    strip.clear();
    if (m_finished) {
        retessellate(strip, leastHalfWidth);
        measureBand();
    } else {
        m_tessellator = std::make_unique<StrokeTessellator>();
        m_nextSampleIndex = 0;
        tessellate();
    }
    // Sized to the samples, a finished band holds fewer vertices where its steps are fewer.
    if (m_finished) strip.shrinkToFit();
    // Uploaded whole: the vertices already uploaded are not those at the front any more.
    m_model->updateBuffers();
}

void GLStrokeElement::measureBand() {
    const Model::VertexBuffer& strip = m_model->getPositions();
    // Fewer than three vertices cover nothing.
    if (strip.vertexCount() <= 2) {
        m_bandBounds = VLCore::Rect();
        return;
    }
    const float* values = strip.data();
    float left = values[0], right = values[0], top = values[1], bottom = values[1];
    for (int i = 2; i < strip.size(); i += 2) {
        left = std::min(left, values[i]);
        right = std::max(right, values[i]);
        top = std::min(top, values[i + 1]);
        bottom = std::max(bottom, values[i + 1]);
    }
    m_bandBounds = VLCore::Rect(left, top, right - left, bottom - top);
}

std::shared_ptr<Model::ColoredTriangleModel> GLStrokeElement::makeModel() const {
    auto model = std::make_shared<Model::ColoredTriangleModel>();
    model->setContext(m_context);
    model->setColor(m_color);
    if (m_stroke) model->setMatrix(m_stroke->getTransform());
    return model;
}

bool GLStrokeElement::closeForCache() {
    if (!m_stroke || !staysCached()) return false;
    if (!m_finished && m_stroke->isFinished()) tessellate();
    return m_finished;
}

void GLStrokeElement::addBandTo(InkBatch& batch, Model::VertexBuffer& scratch,
                                float leastHalfWidth) {
    if (m_model && leastHalfWidth == m_leastHalfWidth) {
        const Model::VertexBuffer& strip = m_model->getPositions();
        batch.add(strip.data(), strip.size(), m_color);
        return;
    }
    scratch.clear();
    retessellate(scratch, leastHalfWidth);
    batch.add(scratch.data(), scratch.size(), m_color);
}

void GLStrokeElement::releaseBand() {
    // The model hands its GL buffer to the GL thread as it goes.
    m_model.reset();
    // A finished band takes no more samples: nothing the stroke reports changes it.
    m_stroke->setChangedCallback(nullptr);
}

void GLStrokeElement::draw(const Transform& world) {
    if (!m_stroke) return;
    const Transform placed = world.composedWith(getLocalTransform());
    const float leastHalf = leastHalfWidthIn(placed);
    if (!m_model) {
        // A stroke bound finished, or a band that left for an ink cache, drawn here.
        m_model = makeModel();
        m_leastHalfWidth = leastHalf;
        retessellate(m_model->positions(), leastHalf);
        m_model->positions().shrinkToFit();
    } else if (leastHalf != m_leastHalfWidth) {
        // The board is drawn at another scale.
        remakeBand(leastHalf);
    }
    // One new sample, or the stroke's end, is enough to advance: the band never waits for a
    // second sample and always gets its tip.
    if (!m_finished && (m_stroke->getPointCount() > m_nextSampleIndex || m_stroke->isFinished())) {
        tessellate();
        if (m_finished) {
            // The band is done: its buffers shrink to it, uploaded once whole.
            m_model->positions().shrinkToFit();
            m_model->updateBuffers();
        } else {
            m_model->uploadAppendedVertices();
        }
        invalidate(true);
    } else if (m_model->hasVerticesToUpload()) {
        // Closed for a cache that did not take it.
        m_model->updateBuffers();
    }
    m_model->draw(placed);
}

}  // namespace VLRender::GL
