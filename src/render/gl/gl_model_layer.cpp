/*
 * Maps an element kind to a new element object. The base layer is asked first and this switch
 * covers what it leaves empty, so a kind handled by both gets the base layer's element.
 */
#include "render/gl/gl_model_layer.h"

#include "render/element_kind.h"
#include "render/gl/gl_color_element.h"
#include "render/gl/gl_image_element.h"
#include "render/gl/gl_rectangle_element.h"
#include "render/gl/gl_stroke_element.h"
#include "render/gl/gl_video_element.h"
#include "render/gl/gl_zoom_rect_model.h"
#include "render/text/text_element.h"

namespace VLRender::GL {

GLModelLayer::~GLModelLayer() = default;

std::shared_ptr<VisualElement> GLModelLayer::createElement(int kind,
                                                           std::shared_ptr<Context> context) {
    // The context is copied into this call, not moved, because the cases below still need it.
    if (auto element = ModelLayer::createElement(kind, context)) return element;
    switch (static_cast<ElementKind>(kind)) {
        case ElementKind::Color:
            // Moving is fine here since each case returns at once and the context is used no
            // further.
            return std::make_shared<GLColorElement>(std::move(context));
        case ElementKind::Image:
            return std::make_shared<GLImageElement>(std::move(context));
        case ElementKind::Stroke:
            return std::make_shared<GLStrokeElement>(std::move(context));
        case ElementKind::Rectangle:
            return std::make_shared<GLRectangleElement>(std::move(context));
        case ElementKind::Text:
            // Text has no class of its own in this namespace; the general element serves.
            return std::make_shared<TextElement>(std::move(context));
        case ElementKind::ZoomRect:
            return std::make_shared<GLZoomRectModel>(std::move(context));
        case ElementKind::Video:
            return std::make_shared<GLVideoElement>(std::move(context));
        // Also reached by integers that match no enumerator, so callers must expect a null
        // pointer.
        default:
            return nullptr;
    }
}

}  // namespace VLRender::GL
