/*
 * Turns a one-finger drag on the button into scaling of the bound widget view. Each drag runs
 * through the target's syncTransform: begin opens an action, each move first changes the transform
 * in scaleTo and then reports it, and end or cancel closes the action. The distance of the
 * previous sample links the moves and is cleared at both ends of a drag, so that no drag measures
 * against an older one.
 */
#include "render/view/widget_scale_button.h"

#include "core/hub/board_style.h"
#include "core/matrix4.h"
#include "io/app_notify.h"
#include "render/gesture/gesture_kind.h"
#include "render/gesture/gesture_phase.h"
#include "render/gesture/single_touch_info.h"
#include "render/view/office_view.h"
#include "render/view/view_picture.h"
#include "render/view/widget_view.h"

#include <cmath>

namespace VLRender::View {

namespace {

const char* const kSmallestNotice = "已经最小了";

}  // namespace

WidgetScaleButton::WidgetScaleButton(std::shared_ptr<Context> context)
    : BaseView(std::move(context)) {
    m_touchEnabled = true;
    registerGesture(VLCore::kEditInk, kGestureSingleTouch);
    registerGesture(VLCore::kEditEraser, kGestureSingleTouch);
    m_picture = addPictureElement(*this, "zoom.png");
}

WidgetScaleButton::~WidgetScaleButton() = default;

void WidgetScaleButton::bindTarget(const std::shared_ptr<BaseView>& view) {
    m_target = std::dynamic_pointer_cast<WidgetView>(view);
}

void WidgetScaleButton::onSingleTouch(Gesture::SingleTouchInfo& info) {
    if (!m_target) return;
    invalidate(true);
    switch (info.state) {
        case kBegin:
            m_previousDistance = 0.0f;
            m_target->syncTransform(kBegin);
            break;
        case kMove:
            scaleTo(std::hypot(info.point.getX(), info.point.getY()));
            m_target->syncTransform(kMove);
            break;
        case kEnd:
        // A cancel closes the action just as a release does; the scale reached so far is not
        // rolled back here.
        case kCancel:
            m_previousDistance = 0.0f;
            m_target->syncTransform(info.state);
            // A document renders its page again for the size it now has.
            if (const auto office = std::dynamic_pointer_cast<OfficeView>(m_target))
                office->renderCurrentPage();
            break;
        default:
            break;
    }
}

void WidgetScaleButton::scaleTo(float distance) {
    const float previous = m_previousDistance;
    // Stored before the refusal below, so after a refused step the next ratio counts from this
    // sample, not from the last accepted one.
    m_previousDistance = distance;
    // The first move only takes the reference distance.
    if (previous <= 0.0f) return;
    const float ratio = distance / previous;
    VLCore::Matrix4 t = m_target->getLocalTransform().getMatrix();
    const float oldScale = t[0];
    t[0] *= ratio;
    t[5] *= ratio;
    // Moves up by 80 times the scale change: from scale 1.0 to 1.1 that is 8, which keeps the top
    // edge in place.
    t[13] -= static_cast<float>((t[0] - oldScale) * double(WidgetView::kTopMargin));
    const VLCore::Rect& b = m_target->getBounds();
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    t.map(b.x(), b.y(), left, top);
    t.map(b.width(), b.height(), right, bottom);
    // Only shrinking is refused, so a widget already too small can still grow. A side of 200 at
    // scale 0.8 draws 160; a ratio of 0.9 would leave 144 and is turned down.
    if ((right - left < kMinExtent || bottom - top < kMinExtent) && ratio < 1.0f) {
        notify_toast(kSmallestNotice);
        return;
    }
    m_target->setTransform(t);
}

}  // namespace VLRender::View
