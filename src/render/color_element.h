#pragma once

#include "render/color.h"
#include "render/visual_element.h"

namespace VLRender {

// An element that fills its bounds with one colour: view backgrounds and tinted areas.
class ColorElement : public VisualElement {
public:
    using VisualElement::VisualElement;

    int getType() const override;
    virtual void setColor(const Color& color) { m_color = color; }
    const Color& getColor() const { return m_color; }

protected:
    Color m_color;
};

}  // namespace VLRender
