/*
 * Decides whether a window may be offered for sharing; a 100-pixel side fails, 101 passes.
 */
#include "conference/shareable_window.h"

namespace velorin::conference {

bool is_shareable_window(const window_facts& window, long ownPid) {
    return window.pid != ownPid && window.mapped && !window.title.empty() &&
           window.width > kMinShareableSide && window.height > kMinShareableSide;
}

}  // namespace velorin::conference
