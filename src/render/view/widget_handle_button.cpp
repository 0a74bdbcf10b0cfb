/*
 * Carries out a pop-up button's step once a touch on it ends. onSingleTouch lets act() pick the
 * step by button kind, then rebuilds or closes the pop-up through the page's handle container.
 * Each step casts the target to the view type it needs and does nothing when the cast fails,
 * except the delete, which takes a target of another type as well. Resets and scalings are
 * reported through syncTransform, deletions and page turns through a command action, and text
 * changes are handed to the application.
 */
#include "render/view/widget_handle_button.h"

#include "core/action/command_action.h"
#include "core/command/ui_command.h"
#include "core/datamodel/base_widget.h"
#include "core/datamodel/text_widget.h"
#include "core/hub/board_style.h"
#include "core/hub/channel_board.h"
#include "core/matrix4.h"
#include "io/app_notify.h"
#include "render/gesture/gesture_kind.h"
#include "render/gesture/gesture_phase.h"
#include "render/gesture/single_touch_info.h"
#include "render/view/handle_container_view.h"
#include "render/view/office_view.h"
#include "render/view/text_view.h"
#include "render/view/view_picture.h"
#include "render/view/widget_view.h"

namespace VLRender::View {

namespace {

// A command action of this client for the others; the caller sets the parameter and sends it.
std::shared_ptr<VLCore::CommandAction> newCommand(int code, const VLCore::Guid& target) {
    auto action = VLCore::makeCommandAction();
    action->initLocal(nullptr);
    action->setCommandCode(code);
    action->setTargetId(target);
    return action;
}

}  // namespace

WidgetHandleButton::WidgetHandleButton(std::shared_ptr<Context> context, int widgetKind,
                                       const std::string& pictureName,
                                       std::shared_ptr<BaseView> target, int buttonKind)
    : BaseView(std::move(context)),
      m_target(std::move(target)),
      m_widgetKind(widgetKind),
      m_buttonKind(buttonKind) {
    m_touchEnabled = true;
    registerGesture(VLCore::kEditInk, kGestureSingleTouch);
    registerGesture(VLCore::kEditEraser, kGestureSingleTouch);
    m_picture = addPictureElement(*this, pictureName);
}

WidgetHandleButton::~WidgetHandleButton() = default;

const char* WidgetHandleButton::pictureOf(int buttonKind) {
    // Indexed by WidgetHandleButtonKind, so the order must follow the enum: 9, kButtonScaleDown,
    // gives handleReduce.png. The array takes its length from kButtonKindCount; a kind added to
    // the enum without a name here would yield a null pointer instead of the empty string.
    static const char* const pictures[kButtonKindCount] = {
        "A+.png",     "A-.png",       "preview.png",   "delete.png",       "edit.png", "reset.png",
        "upPage.png", "downPage.png", "handleAdd.png", "handleReduce.png", "save.png"};
    return buttonKind >= 0 && buttonKind < kButtonKindCount ? pictures[buttonKind] : "";
}

void WidgetHandleButton::onSingleTouch(Gesture::SingleTouchInfo& info) {
    // The other touch states pass without effect, so one press acts once.
    if (info.state != kEnd) return;
    // The step runs first because the pop-up shown afterwards has to match the state it leaves
    // behind.
    act();
    const auto container = HandleContainerView::ofCurrentPage();
    if (!container) return;
    switch (m_buttonKind) {
        case kButtonFontLarger:
        case kButtonFontSmaller:
        case kButtonPreviousPage:
        case kButtonNextPage:
        case kButtonScaleUp:
        case kButtonScaleDown:
            // Back beside the bar, with the buttons of the widget's new state.
            container->showPopup();
            break;
        default:
            if (container->isPopupShown()) container->hidePopup();
            break;
    }
}

void WidgetHandleButton::act() {
    const auto widget = std::dynamic_pointer_cast<WidgetView>(m_target);
    switch (m_buttonKind) {
        case kButtonFontLarger:
            changeText(kFontStep, kTextEventFontSize);
            break;
        case kButtonFontSmaller:
            changeText(-kFontStep, kTextEventFontSize);
            break;
        case kButtonEdit:
            changeText(0, kTextEventUpdate);
            break;
        case kButtonStandalone:
            if (widget) widget->enterStandalone();
            break;
        case kButtonDelete:
            deleteTarget();
            break;
        case kButtonReset:
            if (!widget) break;
            // syncTransform brackets the change: kBegin is called before the transform is touched,
            // kMove once the new one is in place, and kEnd closes the step. The scale steps keep
            // the same order.
            widget->syncTransform(kBegin);
            widget->resetTransform();
            widget->syncTransform(kMove);
            widget->syncTransform(kEnd);
            break;
        case kButtonPreviousPage:
            turnPage(false);
            break;
        case kButtonNextPage:
            turnPage(true);
            break;
        case kButtonScaleUp:
            if (!widget) break;
            widget->syncTransform(kBegin);
            widget->scaleStep(kScaleUpFactor);
            widget->syncTransform(kMove);
            widget->syncTransform(kEnd);
            break;
        case kButtonScaleDown:
            scaleDown();
            break;
        case kButtonSave:
            if (widget)
                notify_filepath_ready(widget->getResourcePath(), widget->getResourceId(),
                                      widget->getResourceName());
            break;
        default:
            break;
    }
}

void WidgetHandleButton::changeText(int fontStep, int eventKind) {
    const auto textView = std::dynamic_pointer_cast<TextView>(m_target);
    const auto text = textView ? textView->getTextWidget() : nullptr;
    if (!text) return;
    // The model keeps its size: the application answers with the changed block.
    notify_text_block_event(text->getId().str(), text->getText(), text->getTextColor(),
                            text->getBgColor(), text->getFontSize() + fontStep, eventKind,
                            text->getParentId().str());
}

void WidgetHandleButton::deleteTarget() {
    if (!m_target) return;
    const auto widgetView = std::dynamic_pointer_cast<WidgetView>(m_target);
    const auto widget = widgetView ? widgetView->getWidget() : nullptr;
    VLCore::Guid target = m_target->getId();
    // Two ids travel. The command's target is the widget's parent for a WidgetView (a default Guid
    // if it has no widget) and the view's own id for anything else; the parameter is the view's
    // own id in both cases.
    if (widgetView) target = widget ? widget->getParentId() : VLCore::Guid();
    const std::string viewId = m_target->getId().str();

    // This client removes the view on its next frame; the others through the command action.
    auto command = std::make_shared<VLCore::Command::UICommand>();
    // Not broadcast, as the command action below already tells the others.
    command->setBroadcast(false);
    command->setType(VLCore::Command::kDeleteWidget);
    command->setTargetId(target);
    command->setParameter(viewId);
    if (const auto board = VLCore::getChannelBoard()) board->postUICommand(command);
    const auto action = newCommand(VLCore::kCommandDeleteWidget, target);
    action->setCommandParameter(viewId);
    action->sync();
    if (const auto container = HandleContainerView::ofCurrentPage()) container->clearSelection();
}

void WidgetHandleButton::turnPage(bool forward) {
    const auto office = std::dynamic_pointer_cast<OfficeView>(m_target);
    if (!office) return;
    // A next page past the last is still announced, with the unchanged number.
    if (forward)
        office->nextPage();
    else if (!office->previousPage())
        return;
    // Reached after any forward turn, but after a backward one only if previousPage succeeded. The
    // page number is read after the turn, so the action and the notification carry the new one.
    const auto action = newCommand(VLCore::kCommandDocumentPage, office->getId());
    action->setCommandParameter(office->getCurrentPage());
    action->sync();
    notify_doc_page_number_changed(
        {office->getCurrentPage(), office->getPageCount(), true, std::string()});
}

void WidgetHandleButton::scaleDown() {
    const auto widget = std::dynamic_pointer_cast<WidgetView>(m_target);
    if (!widget) return;
    // The step is tried on a copy of the matrix first, so a refused one leaves the widget
    // untouched and calls no syncTransform.
    VLCore::Matrix4 t = widget->getLocalTransform().getMatrix();
    const float oldScale = t[0];
    t[0] = static_cast<float>(t[0] * kScaleDownFactor);
    t[5] = static_cast<float>(t[5] * kScaleDownFactor);
    // Keeps the line at kTopMargin where it is while the scale shrinks. From scale 1 to 0.9 with a
    // margin of 80 the product is -8, so t[13] grows by 8: the line was drawn at 80 + t[13] and is
    // now at 72 + t[13] + 8.
    t[13] -= static_cast<float>((t[0] - oldScale) * double(WidgetView::kTopMargin));
    const VLCore::Rect& b = widget->getBounds();
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    t.map(b.x(), b.y(), left, top);
    t.map(b.width(), b.height(), right, bottom);
    // For bounds starting at x 0 the width ratio is 1 / scale: from 0.8 the step gives 0.72 and
    // about 1.39, which passes; from 0.72 it gives 0.648 and about 1.54, which is refused. One
    // side over the limit is enough.
    if (b.width() / (right - left) > kMaxShrinkRatio ||
        b.height() / (bottom - top) > kMaxShrinkRatio)
        return;
    widget->syncTransform(kBegin);
    widget->scaleStep(kScaleDownFactor);
    widget->syncTransform(kMove);
    widget->syncTransform(kEnd);
}

}  // namespace VLRender::View
