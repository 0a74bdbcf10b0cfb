#pragma once

#include "render/ui_element.h"

#include <memory>
#include <mutex>

namespace VLCore::DataModel {
class BaseModel;
}

namespace VLRender {

class ModelLayer;

// An element that lives in a model layer; its invalidation reaches the layer's view.
class VisualElement : public UIElement {
public:
    explicit VisualElement(std::shared_ptr<Context> context);

    // Tells the owning layer, whatever the argument; an element without a layer does nothing.
    void invalidate(bool force) override;

    virtual int getType() const = 0;
    // Takes the model's size as bounds; the model itself is not kept.
    virtual bool bindModel(std::shared_ptr<VLCore::DataModel::BaseModel> model);
    virtual bool isReady() const { return true; }
    // Event 0 (transform changed) copies the model's transform into the local transform.
    virtual bool onModelChanged(int event, std::shared_ptr<VLCore::DataModel::BaseModel> model,
                                int detail);

    // Set and cleared by the layer while a model's callback may invalidate on another thread: a
    // layer that drops the element waits here for such a call to end, and none reaches it after.
    void setLayer(ModelLayer* layer);
    ModelLayer* getLayer() const;

private:
    // Recursive: what the layer's owner does on an invalidation may ask for the layer again.
    mutable std::recursive_mutex m_layerLock;
    ModelLayer* m_layer = nullptr;
};

}  // namespace VLRender
