/*
 * Keeps a view's elements in drawing order and draws them after the child layers. Removal usually
 * takes two steps: an element is marked removed, then the next render() or visitElements() erases
 * it and clears its back-pointer; removeElement() erases at once. One non-recursive mutex guards
 * both lists, while the removal flag and the change count are atomic so that they can be used
 * without it.
 */
#include "render/model_layer.h"

#include "render/gl/gl_model_layer.h"
#include "render/stroke_element.h"
#include "render/transform.h"
#include "render/view/base_view.h"
#include "render/visual_element.h"

#include <algorithm>

namespace VLRender {

ModelLayer::~ModelLayer() {
    // Elements may outlive the layer (a stroke's callback holds one for a moment): none may
    // reach the layer once it is gone.
    std::lock_guard<std::mutex> guard(m_mutex);
    for (const auto& element : m_elements) dropElement(*element);
}

void ModelLayer::dropElement(VisualElement& element) {
    if (element.getLayer() == this) element.setLayer(nullptr);
}

void ModelLayer::render(const Transform& transform) {
    std::lock_guard<std::mutex> guard(m_mutex);
    for (const auto& layer : m_layers) layer->render(transform);
    // Collected first, because erasing from m_elements inside the loop would invalidate its
    // iterator; the copies also keep the elements alive until dropElement() has run.
    std::list<std::shared_ptr<VisualElement>> removed;
    for (const auto& element : m_elements) {
        if (element->getState() == UIElement::kRemoved)
            removed.push_back(element);
        else
            element->render(transform);
    }
    for (const auto& element : removed) {
        m_elements.remove(element);
        dropElement(*element);
    }
    // One step for the whole pass, whereas dropRemoved() counts each element: three removed add 1
    // here and 3 there. Compare counts for equality only.
    if (!removed.empty()) ++m_changes;
}

std::shared_ptr<VisualElement> ModelLayer::createElement(int, std::shared_ptr<Context>) {
    return nullptr;
}

bool ModelLayer::removeElement(const std::shared_ptr<VisualElement>& element) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_elements.remove(element);
    if (element) dropElement(*element);
    // Grows even when the element was not in the list, and the answer is true then too.
    ++m_changes;
    return true;
}

void ModelLayer::removeElementById(const VLCore::Guid& id) {
    std::lock_guard<std::mutex> guard(m_mutex);
    for (const auto& element : m_elements) {
        auto* stroke = dynamic_cast<StrokeElement*>(element.get());
        if (stroke && stroke->getStrokeId() == id) {
            // Called under the lock, which works because onElementInvalidated() takes none. The
            // stroke stays in the list until the next drop.
            stroke->remove();
            return;
        }
    }
}

void ModelLayer::detachElement(const std::shared_ptr<VisualElement>& element) {
    element->remove();
}

bool ModelLayer::addElement(const std::shared_ptr<VisualElement>& element) {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        element->setLayer(this);
        m_elements.push_back(element);
        ++m_changes;
    }
    // Done after the lock is let go, so that an owner calling back into this layer does not
    // deadlock.
    if (m_owner) m_owner->invalidate(true);
    return true;
}

std::shared_ptr<ModelLayer> ModelLayer::addLayer() {
    auto layer = std::make_shared<GL::GLModelLayer>(m_owner);
    std::lock_guard<std::mutex> guard(m_mutex);
    m_layers.push_back(layer);
    return layer;
}

void ModelLayer::setBounds(const VLCore::Rect& bounds) {
    std::lock_guard<std::mutex> guard(m_mutex);
    for (const auto& layer : m_layers) layer->setBounds(bounds);
    for (const auto& element : m_elements) element->setBounds(bounds);
}

void ModelLayer::onElementInvalidated(VisualElement* element, bool handled) {
    // Marking an element removed invalidates it.
    if (element && element->getState() == UIElement::kRemoved) m_removalsPending = true;
    if (m_owner) m_owner->onElementInvalidated(element, handled);
}

void ModelLayer::visitElements(const std::function<void(const ElementList&)>& visit) {
    std::lock_guard<std::mutex> guard(m_mutex);
    dropRemoved();
    visit(m_elements);
}

void ModelLayer::dropRemoved() {
    // The flag is cleared before the scan, so a removal marked meanwhile raises it again for the
    // next visit. render() leaves it set, which costs one more scan.
    if (!m_removalsPending.exchange(false)) return;
    for (auto it = m_elements.begin(); it != m_elements.end();) {
        if ((*it)->getState() == UIElement::kRemoved) {
            dropElement(**it);
            it = m_elements.erase(it);
            ++m_changes;
        } else {
            ++it;
        }
    }
}

size_t ModelLayer::elementCount() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_elements.size();
}

}  // namespace VLRender
