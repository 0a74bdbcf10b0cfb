#pragma once

#include "conference/live_source.h"

#include <vector>

namespace velorin::conference {

// The windows of other programs that can be shared.
class live_source_interface {
public:
    virtual ~live_source_interface() = default;

    // Appends one window source per shareable top-level window, in the desktop's order.
    virtual void list_windows(std::vector<live_source>& windows) = 0;
};

}  // namespace velorin::conference
