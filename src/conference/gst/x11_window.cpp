#include "conference/gst/x11_window.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace velorin::conference::gst {

bool window_is_viewable(unsigned long window) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    bool viewable = false;
    if (!xcb_connection_has_error(connection)) {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, static_cast<xcb_window_t>(window)),
            nullptr);
        viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
    }
    xcb_disconnect(connection);
    return viewable;
}

}  // namespace velorin::conference::gst
