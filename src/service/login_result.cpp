/*
 * Maps a login status to a short English text; a code without a case of its own, login_succeeded
 * (0) included, gives "unknown error".
 */
#include "service/login_result.h"

namespace mardusk::velorin::service {

QString login_result_text(int code) {
    switch (code) {
        case user_not_exist:
            return "user does not exist";
        case invalid_session:
            return "invalid session";
        case session_already_registered:
            return "session already registered";
        case network_exception:
            return "network exception";
        default:
            return "unknown error";
    }
}

}  // namespace mardusk::velorin::service
