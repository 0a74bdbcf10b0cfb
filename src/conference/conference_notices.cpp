/*
 * Provides the program's single notifier, built on first use.
 */
#include "conference/conference_notices.h"

namespace velorin::conference {

conference_notices* conference_notices::instance() {
    static conference_notices notices;
    return &notices;
}

}  // namespace velorin::conference
