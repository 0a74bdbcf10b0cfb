#pragma once

#include "core/guid.h"
#include "render/ui_element.h"

#include <memory>

namespace VLRender {

class ModelLayer;
class VisualElement;

namespace View {

// The base of all views: it draws its own model layer, and its invalidation asks the render
// context for a new frame.
class BaseView : public UIElement {
public:
    explicit BaseView(std::shared_ptr<Context> context);
    ~BaseView() override;

    void invalidate(bool force) override;
    void draw(const Transform& world) override;

    // An element that did not handle its change makes the view ask for a frame.
    virtual void onElementInvalidated(VisualElement* element, bool handled);
    virtual const VLCore::Guid& getId() const { return m_id; }
    void setId(const VLCore::Guid& id) { m_id = id; }

    std::shared_ptr<ModelLayer> getModelLayer() const { return m_layer; }

private:
    VLCore::Guid m_id;
    std::shared_ptr<ModelLayer> m_layer;
};

}  // namespace View
}  // namespace VLRender
