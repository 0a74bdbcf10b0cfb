#pragma once

#include "render/model_layer.h"

namespace VLRender::GL {

// The layer used throughout: it makes the OpenGL element classes.
class GLModelLayer : public ModelLayer {
public:
    explicit GLModelLayer(View::BaseView* owner) : ModelLayer(owner) {}
    ~GLModelLayer() override;

    // Empty for a kind without an element class here; the element is not added.
    std::shared_ptr<VisualElement> createElement(int kind,
                                                 std::shared_ptr<Context> context) override;
};

}  // namespace VLRender::GL
