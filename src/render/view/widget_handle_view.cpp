/*
 * Assembles the handle bar from three parts and passes a new target or new bounds on to each. The
 * parts sit in m_parts at the index of their kind; the constructor leaves the slots of kHandleLeft
 * and kHandleRight empty, so loops and callers of getPart must expect null. partBounds alone
 * decides where a part lies.
 */
#include "render/view/widget_handle_view.h"

#include "render/view/handle_container_view.h"
#include "render/view/handle_subview.h"

namespace VLRender::View {

WidgetHandleView::WidgetHandleView(std::shared_ptr<Context> context)
    : BaseView(std::move(context)) {
    m_touchEnabled = true;
    for (int kind : {kHandleBar, kHandleMove, kHandleMore}) {
        m_parts[kind] = std::make_shared<HandleSubview>(m_context, kind);
        addSubview(m_parts[kind]);
    }
    // Runs after the parts exist, so they get their places from the initial bounds.
    setBounds(m_bounds);
}

WidgetHandleView::~WidgetHandleView() = default;

void WidgetHandleView::bindTarget(std::shared_ptr<BaseView> target) {
    m_target = target;
    for (const auto& part : m_parts)
        if (part) part->bindTarget(target);
}

std::shared_ptr<HandleSubview> WidgetHandleView::getPart(int kind) const {
    return kind >= 0 && kind < static_cast<int>(m_parts.size()) ? m_parts[kind] : nullptr;
}

VLCore::Rect WidgetHandleView::partBounds(int kind, const VLCore::Rect& bar) {
    // The parts take this fixed height; the height of the given rectangle has no effect on them.
    const float height = HandleContainerView::kBarHeight;
    switch (kind) {
        case kHandleLeft:
            return VLCore::Rect(bar.x(), bar.y(), kEndWidth, height);
        case kHandleBar:
            return VLCore::Rect(bar.x(), bar.y(), bar.width(), height);
        case kHandleRight:
            return VLCore::Rect(bar.x() + bar.width() - kEndWidth, bar.y(), kEndWidth, height);
        case kHandleMove:
            // Half the bar's width less half the grip centres it: a bar at x 100 and 400 wide puts
            // the grip's middle at 300.
            return VLCore::Rect(bar.x() + bar.width() * 0.5f - kGripSize * 0.5f,
                                bar.y() + kGripInset, kGripSize, kGripSize);
        case kHandleMore:
            return VLCore::Rect(bar.x() + bar.width() - kMoreWidth, bar.y(), kMoreWidth, height);
        default:
            return VLCore::Rect();
    }
}

void WidgetHandleView::setBounds(const VLCore::Rect& bounds) {
    for (int kind = 0; kind < static_cast<int>(m_parts.size()); ++kind)
        if (m_parts[kind]) m_parts[kind]->setBounds(partBounds(kind, bounds));
    BaseView::setBounds(bounds);
}

}  // namespace VLRender::View
