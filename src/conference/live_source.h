#pragma once

#include <string>

namespace velorin::conference {

// One local video source: a camera, the whole screen or one window of another program.
struct live_source {
    static constexpr int kNone = 0;
    static constexpr int kScreen = 2;
    static constexpr int kWindow = 3;
    static constexpr int kCamera = 5;

    int type = kNone;
    // Camera: its index in the device list; window: the native window handle; screen: 0.
    long handle = 0;
    // Camera: the device name; window: its title (UTF-8); screen: empty.
    std::string name;
    // Camera: the identifier the media engine knows it by.
    std::string device_id;
    int width = 0;
    int height = 0;
};

}  // namespace velorin::conference
