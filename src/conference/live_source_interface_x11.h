#pragma once

#include "conference/live_source_interface.h"

namespace velorin::conference {

// The X11 desktop's client windows, as the window manager lists them (_NET_CLIENT_LIST).
class live_source_interface_x11 : public live_source_interface {
public:
    void list_windows(std::vector<live_source>& windows) override;
};

}  // namespace velorin::conference
