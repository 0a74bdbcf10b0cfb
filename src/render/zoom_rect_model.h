#pragma once

#include "core/matrix4.h"
#include "core/rect.h"
#include "render/color.h"
#include "render/visual_element.h"

namespace VLRender {

// The zoom view's rectangle: everything of the board outside it is covered in a colour. Its
// bounds are the zoomed area's size; the rectangle transform places them on the board.
class ZoomRectModel : public VisualElement {
public:
    using VisualElement::VisualElement;

    int getType() const override;
    virtual void setColor(const Color& color) { m_color = color; }
    // The covered area: (0, 0, width, height), the whole board.
    virtual bool setSize(int width, int height);

    const Color& getColor() const { return m_color; }
    const VLCore::Rect& getSizeRect() const { return m_sizeRect; }
    const VLCore::Matrix4& getRectTransform() const { return m_rectTransform; }

protected:
    Color m_color;
    VLCore::Rect m_sizeRect;
    VLCore::Matrix4 m_rectTransform;
};

}  // namespace VLRender
