#pragma once

#include <string>

namespace velorin::conference {

// What the window list knows of one top-level window.
struct window_facts {
    long pid = 0;
    bool mapped = false;
    std::string title;
    int width = 0;
    int height = 0;
};

// Windows too small to be worth sharing: at most this many pixels wide or high.
constexpr int kMinShareableSide = 100;

// Whether a window is offered for sharing: another process's, shown, titled and larger than
// kMinShareableSide both ways.
bool is_shareable_window(const window_facts& window, long ownPid);

}  // namespace velorin::conference
