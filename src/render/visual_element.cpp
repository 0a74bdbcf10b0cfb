/*
 * Connects an element with the layer that holds it and with the model it shows. Invalidations go
 * up to the layer under a lock, while size and transform come down from the model in separate
 * steps: binding sets the size, a change event the transform.
 */
#include "render/visual_element.h"

#include "core/datamodel/base_model.h"
#include "render/model_layer.h"

namespace VLRender {

namespace {

// Model change event: the model's transform changed.
constexpr int kTransformChanged = 0;

}  // namespace

VisualElement::VisualElement(std::shared_ptr<Context> context) : UIElement(std::move(context)) {}

void VisualElement::invalidate(bool) {
    std::lock_guard<std::recursive_mutex> guard(m_layerLock);
    // Called with the lock held, so the layer cannot be exchanged halfway through the call.
    if (m_layer) m_layer->onElementInvalidated(this, false);
}

void VisualElement::setLayer(ModelLayer* layer) {
    std::lock_guard<std::recursive_mutex> guard(m_layerLock);
    m_layer = layer;
}

ModelLayer* VisualElement::getLayer() const {
    std::lock_guard<std::recursive_mutex> guard(m_layerLock);
    return m_layer;
}

bool VisualElement::bindModel(std::shared_ptr<VLCore::DataModel::BaseModel> model) {
    const VLCore::Rect& bounds = model->getBounds();
    // The origin is dropped and only the size kept; the model must not be null.
    setBounds(VLCore::Rect(0.0f, 0.0f, bounds.width(), bounds.height()));
    return true;
}

bool VisualElement::onModelChanged(int event, std::shared_ptr<VLCore::DataModel::BaseModel> model,
                                   int) {
    if (event != kTransformChanged) return false;
    setLocalMatrix(model->getTransform());
    return true;
}

}  // namespace VLRender
