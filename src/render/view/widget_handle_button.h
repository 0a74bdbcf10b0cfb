#pragma once

#include "render/view/base_view.h"

#include <memory>
#include <string>

namespace VLRender {

class ImageElement;

namespace View {

// What a pop-up button does to the selected widget.
enum WidgetHandleButtonKind : int {
    kButtonFontLarger = 0,
    kButtonFontSmaller = 1,
    kButtonStandalone = 2,
    kButtonDelete = 3,
    kButtonEdit = 4,
    kButtonReset = 5,
    kButtonPreviousPage = 6,
    kButtonNextPage = 7,
    kButtonScaleUp = 8,
    kButtonScaleDown = 9,
    kButtonSave = 10,
    kButtonKindCount = 11,
};

// One square button of the pop-up column; it acts on the selected widget when a single touch
// on it ends, then rebuilds the pop-up beside the bar (for the steps after which one may want
// to press again) or closes it.
class WidgetHandleButton : public BaseView {
public:
    static constexpr float kSize = 80.0f;
    // Font steps of the text buttons, and the event kinds the application gets with them.
    static constexpr int kFontStep = 2;
    static constexpr int kTextEventUpdate = 0;
    static constexpr int kTextEventFontSize = 2;
    // One scale step of the scale buttons; a step down that would draw the widget at less
    // than two thirds of its size (the inverse ratio above this) is refused.
    static constexpr double kScaleUpFactor = 1.1;
    static constexpr double kScaleDownFactor = 0.9;
    static constexpr float kMaxShrinkRatio = 1.5f;

    WidgetHandleButton(std::shared_ptr<Context> context, int widgetKind,
                       const std::string& pictureName, std::shared_ptr<BaseView> target,
                       int buttonKind);
    ~WidgetHandleButton() override;

    // The picture of a button kind in the board's sprite sheet.
    static const char* pictureOf(int buttonKind);

    int getButtonKind() const { return m_buttonKind; }
    int getWidgetKind() const { return m_widgetKind; }
    std::shared_ptr<BaseView> getTarget() const { return m_target; }
    std::shared_ptr<ImageElement> getPicture() const { return m_picture; }

    void onSingleTouch(Gesture::SingleTouchInfo& info) override;

private:
    void act();
    void changeText(int fontStep, int eventKind);
    void deleteTarget();
    void turnPage(bool forward);
    void scaleDown();

    std::shared_ptr<ImageElement> m_picture;
    std::shared_ptr<BaseView> m_target;
    int m_widgetKind;
    int m_buttonKind;
};

}  // namespace View
}  // namespace VLRender
