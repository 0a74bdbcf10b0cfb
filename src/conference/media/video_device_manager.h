#pragma once

#include <memory>
#include <string>

namespace velorin::conference::media {

// The cameras the media engine found when asked.
class video_device_collection {
public:
    virtual ~video_device_collection() = default;

    virtual int getCount() = 0;
    // 0 on success, with the device's name (UTF-8) and identifier.
    virtual int getDevice(int index, std::string& name, std::string& deviceId) = 0;
};

class video_device_manager {
public:
    virtual ~video_device_manager() = default;

    // Null when the devices cannot be listed.
    virtual std::shared_ptr<video_device_collection> enumerateVideoDevices() = 0;
    // The camera the next preview captures from.
    virtual int setDevice(const std::string& deviceId) = 0;
};

}  // namespace velorin::conference::media
