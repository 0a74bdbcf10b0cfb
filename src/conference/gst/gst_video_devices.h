#pragma once

#include "conference/media/video_device_manager.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velorin::conference::gst {

class gst_media_engine;

// The cameras GStreamer's device monitor finds (video sources with a device path), and the
// choice of the one the next preview captures from.
class gst_video_devices : public media::video_device_manager {
public:
    explicit gst_video_devices(std::weak_ptr<gst_media_engine> engine);

    std::shared_ptr<media::video_device_collection> enumerateVideoDevices() override;
    int setDevice(const std::string& deviceId) override;

private:
    const std::weak_ptr<gst_media_engine> m_engine;
};

// The cameras found: display name and device path.
class gst_video_device_list : public media::video_device_collection {
public:
    explicit gst_video_device_list(std::vector<std::pair<std::string, std::string>> cameras)
        : m_cameras(std::move(cameras)) {}

    int getCount() override { return static_cast<int>(m_cameras.size()); }
    int getDevice(int index, std::string& name, std::string& deviceId) override;

private:
    const std::vector<std::pair<std::string, std::string>> m_cameras;
};

}  // namespace velorin::conference::gst
