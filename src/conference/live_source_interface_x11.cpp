/*
 * Lists the desktop's client windows by asking the X server over a connection opened and closed
 * within one call. list_windows resolves the atoms once, takes the window ids from the root
 * window, gathers facts about each and appends those that is_shareable_window accepts. Each query
 * waits for its reply, which reply_ptr frees. A missing reply is null and leaves an empty or
 * default value, so a window that closes midway does not stop the listing.
 */
#include "conference/live_source_interface_x11.h"

#include "conference/shareable_window.h"

#include <xcb/xcb.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace velorin::conference {

namespace {

// XCB hands replies over as malloc'ed blocks, so they need free, not delete.
struct free_deleter {
    void operator()(void* reply) const { std::free(reply); }
};
template <class Reply>
using reply_ptr = std::unique_ptr<Reply, free_deleter>;

// The 1 asks only for an atom that exists already; a name no client has used gives XCB_ATOM_NONE,
// which property() answers with null without asking the server.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const reply_ptr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(strlen(name)), name),
        nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// Null when the atom or the reply is missing. The length 4096 counts 32-bit units, so at most
// 16384 bytes of a value are read.
reply_ptr<xcb_get_property_reply_t> property(xcb_connection_t* connection, xcb_window_t window,
                                             xcb_atom_t name, xcb_atom_t type) {
    if (name == XCB_ATOM_NONE) return nullptr;
    return reply_ptr<xcb_get_property_reply_t>(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, type, 0, 4096), nullptr));
}

std::string text_property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                          xcb_atom_t type) {
    const auto reply = property(connection, window, name, type);
    // Text has 8-bit items. A property that is absent or of another type comes back with a
    // different format and counts as empty.
    if (!reply || reply->format != 8) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<size_t>(xcb_get_property_value_length(reply.get())));
}

window_facts facts_of(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t pidAtom,
                      xcb_atom_t nameAtom, xcb_atom_t utf8) {
    window_facts facts;
    if (const auto pid = property(connection, window, pidAtom, XCB_ATOM_CARDINAL);
        pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) >= 4)
        facts.pid = *static_cast<const uint32_t*>(xcb_get_property_value(pid.get()));
    const reply_ptr<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr));
    // Viewable means that the window and all its ancestors are mapped; without a reply the window
    // counts as not mapped.
    facts.mapped = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    facts.title = text_property(connection, window, nameAtom, utf8);
    // Windows that set no UTF-8 title may still carry the older WM_NAME.
    if (facts.title.empty())
        facts.title = text_property(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
    const reply_ptr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (geometry) {
        facts.width = geometry->width;
        facts.height = geometry->height;
    }
    return facts;
}

// The window manager's list of client windows; without a window manager, the root's children.
std::vector<xcb_window_t> top_level_windows(xcb_connection_t* connection, xcb_window_t root,
                                            xcb_atom_t clientList) {
    if (const auto list = property(connection, root, clientList, XCB_ATOM_WINDOW);
        list && list->format == 32 && xcb_get_property_value_length(list.get()) > 0) {
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
        // The length is in bytes and each id takes 4: a value of 12 bytes gives three windows.
        return {ids, ids + xcb_get_property_value_length(list.get()) / 4};
    }
    const reply_ptr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    if (!tree) return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return {children, children + xcb_query_tree_children_length(tree.get())};
}

}  // namespace

void live_source_interface_x11::list_windows(std::vector<live_source>& windows) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        // xcb_connect returns an object even when it fails, and that object must be released too.
        // The caller's list stays as it was.
        xcb_disconnect(connection);
        return;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t clientList = atom(connection, "_NET_CLIENT_LIST");
    const xcb_atom_t pidAtom = atom(connection, "_NET_WM_PID");
    const xcb_atom_t nameAtom = atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
    const long ownPid = static_cast<long>(getpid());
    for (const xcb_window_t id : top_level_windows(connection, screen->root, clientList)) {
        const window_facts facts = facts_of(connection, id, pidAtom, nameAtom, utf8);
        if (!is_shareable_window(facts, ownPid)) continue;
        live_source source;
        source.type = live_source::kWindow;
        source.handle = static_cast<long>(id);
        source.name = facts.title;
        source.width = facts.width;
        source.height = facts.height;
        windows.push_back(source);
    }
    xcb_disconnect(connection);
}

}  // namespace velorin::conference
