#pragma once

#include "render/view/base_view.h"

#include <memory>

namespace VLRender::View {

class ActionHeadView;
class ActionTypeView;

// Badge kinds: the pen and the eraser.
constexpr int kBadgePen = 1;
constexpr int kBadgeEraser = 6;

// What `updateActionStatus` does with a participant's badge.
enum BadgePhase { kBadgeShow = 0, kBadgeEnd = 1, kBadgeCancel = 2, kBadgeMove = 3 };

// The badge that follows a participant's pen or eraser while they act on a view: the tool's
// picture and, to its right, the participant's head picture. Never hit.
class ActionStatusView : public BaseView {
public:
    explicit ActionStatusView(std::shared_ptr<Context> context) : BaseView(std::move(context)) {}

    // Only the translation changes; a removed badge asks for no frame.
    void moveTo(float x, float y);
    // The tool over the badge's bounds.
    void setKind(int kind);
    // The participant's head picture beside the tool, when the picture is cached; a picture
    // that arrives later is not shown on this badge.
    void setUser(const VLCore::Guid& user);

    // 0 before setKind.
    int getKind() const;
    const VLCore::Guid& getUserId() const { return m_userId; }
    std::shared_ptr<ActionTypeView> getTypeView() const { return m_typeView; }
    std::shared_ptr<ActionHeadView> getHeadView() const { return m_headView; }

private:
    VLCore::Guid m_userId;
    std::shared_ptr<ActionTypeView> m_typeView;
    std::shared_ptr<ActionHeadView> m_headView;
};

}  // namespace VLRender::View
