#pragma once

#include "core/point.h"
#include "render/view/widget_view.h"

#include <memory>
#include <string>

namespace VLCore::DataModel {
class TextWidget;
}

namespace VLRender::View {

class TextContentView;

// The view of a text block: its picture (the content view) and a one-pointer drag that moves
// the block. Text blocks take no two-finger manipulation.
class TextView : public WidgetView {
public:
    explicit TextView(std::shared_ptr<Context> context);
    ~TextView() override;

    bool bindWidget(std::shared_ptr<VLCore::DataModel::BaseWidget> widget) override;
    std::shared_ptr<VLCore::DataModel::BaseWidget> getWidget() const override;
    int getWidgetKind() const override { return kWidgetText; }
    // Moves the block by the pointer's displacement; other pointers are ignored while one drags.
    void onSingleTouch(Gesture::SingleTouchInfo& info) override;
    void setBounds(const VLCore::Rect& bounds) override;

    std::shared_ptr<VLCore::DataModel::TextWidget> getTextWidget() const;
    std::shared_ptr<TextContentView> getContentView() const { return m_contentView; }
    void updateText(const std::string& bgColor, const std::string& textColor,
                    const std::string& text, int fontSize, bool pictureReady);

private:
    VLCore::Point m_lastPoint;
    bool m_dragging = false;
    int m_dragPointerId = -1;
    std::shared_ptr<TextContentView> m_contentView;
};

}  // namespace VLRender::View
