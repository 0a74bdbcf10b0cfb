#pragma once

#include "core/guid.h"
#include "render/color.h"
#include "render/visual_element.h"

namespace VLRender {

// The visual element of one ink stroke: its colour, pen width and identifier, and how far its
// samples have been turned into geometry.
class StrokeElement : public VisualElement {
public:
    using VisualElement::VisualElement;

    int getType() const override;

    const Color& getColor() const { return m_color; }
    float getPenWidth() const { return m_penWidth; }
    const VLCore::Guid& getStrokeId() const { return m_strokeId; }
    int getNextSampleIndex() const { return m_nextSampleIndex; }
    bool isFinished() const { return m_finished; }

protected:
    Color m_color;
    float m_penWidth = 0.0f;
    VLCore::Guid m_strokeId;
    int m_nextSampleIndex = -1;
    bool m_finished = false;
};

}  // namespace VLRender
