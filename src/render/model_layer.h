#pragma once

#include "core/guid.h"
#include "core/rect.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>

namespace VLRender {

class Context;
class Transform;
class VisualElement;

namespace View {
class BaseView;
}

// The ordered visual elements one view draws, plus child layers drawn before them. Removed
// elements are dropped lazily, at the next render. The mutex is held while elements render, so
// nothing an element does then may call back into its own layer's locked operations.
class ModelLayer {
public:
    using ElementList = std::list<std::shared_ptr<VisualElement>>;

    explicit ModelLayer(View::BaseView* owner) : m_owner(owner) {}
    virtual ~ModelLayer() = 0;

    virtual void render(const Transform& transform);
    virtual void onLayerChanged() {}
    virtual std::shared_ptr<VisualElement> createElement(int kind,
                                                         std::shared_ptr<Context> context);
    // Erases every entry of the element at once, without invalidating.
    virtual bool removeElement(const std::shared_ptr<VisualElement>& element);
    // Marks the first stroke element of that stroke removed.
    virtual void removeElementById(const VLCore::Guid& id);
    virtual void detachElement(const std::shared_ptr<VisualElement>& element);
    virtual bool addElement(const std::shared_ptr<VisualElement>& element);
    virtual std::shared_ptr<ModelLayer> addLayer();
    virtual void setBounds(const VLCore::Rect& bounds);

    // Takes no lock: may run while the layer renders.
    void onElementInvalidated(VisualElement* element, bool handled);
    // The element list in drawing order, handed to `visit` under the layer's lock once the
    // removed elements are dropped, as render drops them: for an owner that draws the elements
    // its own way. The same rule holds as for render: nothing `visit` does may call back into
    // this layer's locked operations.
    void visitElements(const std::function<void(const ElementList&)>& visit);
    // Grows whenever an element joins or leaves the list: an owner that saw the same count saw
    // the same elements.
    uint64_t changeCount() const { return m_changes; }

    size_t elementCount() const;
    View::BaseView* getOwner() const { return m_owner; }

private:
    // Clears the element's back-pointer unless another layer has taken it since.
    void dropElement(VisualElement& element);
    // Under the lock: erases the removed elements.
    void dropRemoved();

    std::list<std::shared_ptr<ModelLayer>> m_layers;
    ElementList m_elements;
    mutable std::mutex m_mutex;
    View::BaseView* m_owner;
    std::atomic<uint64_t> m_changes{0};
    // An element was marked removed since the removed ones were last dropped: a visit need not
    // look at every element otherwise.
    std::atomic<bool> m_removalsPending{false};
};

}  // namespace VLRender
