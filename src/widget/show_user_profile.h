#pragma once

#include <QString>

class QMainWindow;

namespace mardusk::velorin::view {
class user_profile_view;
}

namespace mardusk::velorin::widget {

// Lays the profile card of the current room's participant with that account over the board
// window, in its central widget's grid. No card (logged) for an account the room does not have
// or a window without that grid.
view::user_profile_view* show_user_profile(QMainWindow* window, const QString& accountId);

}  // namespace mardusk::velorin::widget
