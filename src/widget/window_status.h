#pragma once

#include <QMetaType>

namespace mardusk::velorin::widget {

// The meeting window's layouts by role and mode.
enum windowStatus : int {
    status_board_only = 1,
    status_normal = 2,
    status_mini = 3,
    status_single_view = 4,
    status_host = 5,
    status_host_not_presenter = 6,
    status_presenter = 7,
    status_listener = 8,
    status_member = 9,
};

}  // namespace mardusk::velorin::widget

Q_DECLARE_METATYPE(mardusk::velorin::widget::windowStatus)
