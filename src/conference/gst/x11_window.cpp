/*
 * Answers single questions about X11 windows, whether one is viewable and how large it is. Each
 * question opens its own connection to the default display, waits for the reply and disconnects,
 * so no state is kept between calls.
 */
#include "conference/gst/x11_window.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace velorin::conference::gst {

namespace {

// Runs the question on a connection of its own to the default display.
template <typename Ask>
auto ask_x_server(Ask ask) -> decltype(ask(nullptr, nullptr)) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    decltype(ask(nullptr, nullptr)) answer{};
    // xcb_connect returns an object even on failure, and that too must be disconnected. The answer
    // then keeps its default: false, or no size.
    if (!xcb_connection_has_error(connection)) {
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
        if (screens.rem) answer = ask(connection, screens.data);
    }
    xcb_disconnect(connection);
    return answer;
}

}  // namespace

bool window_is_viewable(unsigned long window) {
    return ask_x_server([window](xcb_connection_t* connection, xcb_screen_t*) {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, static_cast<xcb_window_t>(window)),
            nullptr);
        // Viewable means that the window and all its ancestors are mapped. A null reply, as for a
        // window already destroyed, counts as not viewable.
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return viewable;
    });
}

std::optional<std::pair<int, int>> window_size(unsigned long window) {
    return ask_x_server([window](xcb_connection_t* connection, xcb_screen_t* screen) {
        // Window 0 stands for the whole screen, measured by its root window.
        const xcb_window_t asked = window ? static_cast<xcb_window_t>(window) : screen->root;
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, asked), nullptr);
        std::optional<std::pair<int, int>> size;
        if (geometry && geometry->width > 0 && geometry->height > 0)
            size = std::make_pair(int(geometry->width), int(geometry->height));
        std::free(geometry);
        return size;
    });
}

}  // namespace velorin::conference::gst
