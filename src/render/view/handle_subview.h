#pragma once

#include "core/point.h"
#include "render/view/base_view.h"

#include <memory>

namespace VLRender {

class ImageElement;

namespace GL {
class GLRectangleElement;
}

namespace View {

// The parts of the handle bar, in slot order.
enum HandleSubviewKind : int {
    kHandleLeft = 0,
    kHandleBar = 1,
    kHandleRight = 2,
    kHandleMove = 3,
    kHandleMore = 4,
};

// One part of the handle bar: its ends, the translucent strip and the move grip drag the
// selected widget over the board; the "more" part opens the pop-up.
class HandleSubview : public BaseView {
public:
    HandleSubview(std::shared_ptr<Context> context, int kind);
    ~HandleSubview() override;

    void bindTarget(std::shared_ptr<BaseView> target) { m_target = std::move(target); }
    std::shared_ptr<BaseView> getTarget() const { return m_target; }
    int getKind() const { return m_kind; }
    bool isDragging() const { return m_dragging; }
    std::shared_ptr<ImageElement> getPicture() const { return m_picture; }
    std::shared_ptr<GL::GLRectangleElement> getRectangle() const { return m_rectangle; }

    void setBounds(const VLCore::Rect& bounds) override;
    void onSingleTouch(Gesture::SingleTouchInfo& info) override;

    // Keeps a dragged widget on the board: its right and bottom edges inside (the bottom a bar's
    // height times its x scale above the board's), its left edge at 0 at least and its top at
    // most a bar's height above the board; the left and the upper limits win.
    static void clampToBoard(VLCore::Matrix4& m, const VLCore::Rect& bounds, int boardWidth,
                             int boardHeight);

private:
    void drag(Gesture::SingleTouchInfo& info);

    int m_kind;
    std::shared_ptr<ImageElement> m_picture;
    std::shared_ptr<GL::GLRectangleElement> m_rectangle;
    std::shared_ptr<BaseView> m_target;
    VLCore::Point m_lastPoint;
    bool m_dragging = false;
    int m_pointerId = -1;
};

}  // namespace View
}  // namespace VLRender
