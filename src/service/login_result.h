#pragma once

#include <QString>

namespace mardusk::velorin::service {

// The engine's login status codes.
enum login_result : int {
    login_succeeded = 0,
    user_not_exist = 2,
    invalid_session = 3,
    session_already_registered = 4,
    network_exception = 5,
};

// The text the front-end is told for a failed login.
QString login_result_text(int code);

}  // namespace mardusk::velorin::service
