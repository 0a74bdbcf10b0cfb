#pragma once

#include "render/view/base_view.h"

namespace VLRender::View {

// Badge kinds: the pen and the eraser.
constexpr int kBadgePen = 1;
constexpr int kBadgeEraser = 6;

// What `updateActionStatus` does with a participant's badge.
enum BadgePhase { kBadgeShow = 0, kBadgeEnd = 1, kBadgeCancel = 2, kBadgeMove = 3 };

// The badge that follows a participant's pen or eraser while they act on a view. Never hit.
class ActionStatusView : public BaseView {
public:
    explicit ActionStatusView(std::shared_ptr<Context> context) : BaseView(std::move(context)) {}

    // Only the translation changes; a removed badge asks for no frame.
    void moveTo(float x, float y);
    void setKind(int kind) { m_kind = kind; }
    int getKind() const { return m_kind; }
    void setUser(const VLCore::Guid& user) { m_userId = user; }
    const VLCore::Guid& getUserId() const { return m_userId; }

private:
    int m_kind = 0;
    VLCore::Guid m_userId;
};

}  // namespace VLRender::View
