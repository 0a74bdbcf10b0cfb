/*
 * Reports the stroke kind as the plain int getType returns.
 */
#include "render/stroke_element.h"

#include "render/element_kind.h"

namespace VLRender {

int StrokeElement::getType() const {
    return static_cast<int>(ElementKind::Stroke);
}

}  // namespace VLRender
