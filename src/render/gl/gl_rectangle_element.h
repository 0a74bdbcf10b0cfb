#pragma once

#include "render/color.h"
#include "render/visual_element.h"

#include <memory>

namespace VLRender::GL {

namespace Model {
class BorderedRectangleModel;
}

// A filled rectangle inside a border (frames and markers of views). The setters do not
// invalidate; the caller invalidates its view.
class GLRectangleElement : public VisualElement {
public:
    explicit GLRectangleElement(std::shared_ptr<Context> context);
    // Released on the GL thread like every other element's model, so both of its buffers go.
    ~GLRectangleElement() override;

    int getType() const override;
    void setBounds(const VLCore::Rect& bounds) override;
    void draw(const Transform& world) override;

    void setBorderColor(const Color& color);
    void setRectColor(const Color& color);
    void setLineWidth(float width);

    const Color& getBorderColor() const { return m_borderColor; }
    const Color& getRectColor() const { return m_rectColor; }
    std::shared_ptr<Model::BorderedRectangleModel> getDrawingModel() const { return m_model; }

private:
    std::shared_ptr<Model::BorderedRectangleModel> m_model;
    Color m_borderColor;
    Color m_rectColor;
    float m_lineWidth = 0.0f;
};

}  // namespace VLRender::GL
