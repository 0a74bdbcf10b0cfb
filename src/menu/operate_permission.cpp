#include "menu/operate_permission.h"

#include "model/room.h"
#include "model/user.h"
#include "service/mediaboardsvc.h"

#include <QPoint>
#include <QToolTip>
#include <QWidget>

namespace mardusk::velorin::widget {

const char* const kPresenterOnlyTip = "当前处于权限控制模式下，只有主讲人可以操作";

bool user_may_operate() {
    auto* board = service::mediaboardsvc::instance();
    if (!board->current_room()->permission_mode()) return true;
    const auto self = board->self_user();
    return self && self->is_presenter();
}

void show_refusal_tip(QWidget* near, const QString& text) {
    const QPoint at = near ? near->mapToGlobal(near->rect().center()) : QPoint();
    QToolTip::showText(at, text, near);
}

}  // namespace mardusk::velorin::widget
