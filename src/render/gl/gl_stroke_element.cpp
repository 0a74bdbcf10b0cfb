#include "render/gl/gl_stroke_element.h"

#include "core/datamodel/stroke.h"
#include "render/gl/model/colored_triangle_model.h"

namespace VLRender::GL {

GLStrokeElement::GLStrokeElement(std::shared_ptr<Context> context)
    : StrokeElement(context), m_model(std::make_shared<Model::ColoredTriangleModel>()) {
    m_model->setContext(std::move(context));
}

GLStrokeElement::~GLStrokeElement() {
    m_model->requestRelease();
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
    m_model->setColor(m_color);
    m_model->setMatrix(stroke->getTransform());
    m_nextSampleIndex = 0;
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
    return true;
}

void GLStrokeElement::tessellate() {
    m_stroke->lock();
    const std::vector<VLCore::DataModel::StylusPoint>& points = m_stroke->getPoints();
    const int count = static_cast<int>(points.size());
    if (m_stroke->isFinished()) m_finished = true;
    m_nextSampleIndex =
        m_tessellator.tessellate(points.data(), count, m_nextSampleIndex, m_penWidth, *m_model);
    if (m_finished && count >= 2) {
        StrokeTessellator::appendTip(points[count - 1], *m_model);
        m_nextSampleIndex = count;
    }
    m_stroke->unlock();
}

void GLStrokeElement::draw(const Transform& world) {
    if (!m_stroke) return;
    // One new sample, or the stroke's end, is enough to advance: the band never waits for a
    // second sample and always gets its tip.
    if (!m_finished && (m_stroke->getPointCount() > m_nextSampleIndex || m_stroke->isFinished())) {
        tessellate();
        m_model->uploadAppendedVertices();
        invalidate(true);
    }
    m_model->draw(world.composedWith(getLocalTransform()));
}

}  // namespace VLRender::GL
