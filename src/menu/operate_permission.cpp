/*
 * Decides whether the local user may give board commands, and shows the tip for a refusal.
 */
#include "menu/operate_permission.h"

#include "model/room.h"
#include "model/user.h"
#include "service/mediaboardsvc.h"

#include "widget/vlmeettipswnd.h"

namespace mardusk::velorin::widget {

const char* const kPresenterOnlyTip = "当前处于权限控制模式下，只有主讲人可以操作";

bool user_may_operate() {
    auto* board = service::mediaboardsvc::instance();
    if (!board->current_room()->permission_mode()) return true;
    // Under permission control, having no local user counts as not being the presenter, so the
    // command is refused.
    const auto self = board->self_user();
    return self && self->is_presenter();
}

void show_refusal_tip(QWidget* near, const QString& text) {
    auto* tip = new VLMeetTipsWnd(near, text);
    tip->show();
}

}  // namespace mardusk::velorin::widget
