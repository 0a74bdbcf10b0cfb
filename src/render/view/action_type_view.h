#pragma once

#include "render/view/base_view.h"

#include <memory>

namespace VLRender {

class ImageElement;

namespace View {

// The tool of an action status badge: the pen or the eraser picture from the board's sprite
// sheet, 64 x 64. Other kinds show nothing.
class ActionTypeView : public BaseView {
public:
    static constexpr int kPen = 1;
    static constexpr int kEraser = 6;

    ActionTypeView(std::shared_ptr<Context> context, int kind);

    int getKind() const { return m_kind; }
    std::shared_ptr<ImageElement> getImage() const { return m_image; }

private:
    std::shared_ptr<ImageElement> m_image;
    int m_kind;
};

}  // namespace View
}  // namespace VLRender
