/*
 * Answers kind code 0, which marks a plain colour fill.
 */
#include "render/color_element.h"

#include "render/element_kind.h"

namespace VLRender {

int ColorElement::getType() const {
    return static_cast<int>(ElementKind::Color);
}

}  // namespace VLRender
