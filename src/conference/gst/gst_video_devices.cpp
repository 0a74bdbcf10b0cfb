/*
 * Lists the cameras present and passes the chosen one to the media engine. Enumeration takes a
 * snapshot of names and device paths, the path being the id a caller hands back to setDevice.
 */
#include "conference/gst/gst_video_devices.h"

#include "conference/gst/gst_media_engine.h"
#include "conference/gst/gst_runtime.h"

#include <gst/gst.h>

namespace velorin::conference::gst {

namespace {

constexpr int kNoSuchDevice = -2;

// The device node a camera source opens; empty for devices that are not cameras on a path.
std::string device_path(GstDevice* device) {
    std::string path;
    GstStructure* properties = gst_device_get_properties(device);
    if (!properties) return path;
    // The first key wins: with both properties present, api.v4l2.path is kept and device.path
    // ignored. The text is copied before the structure that owns it is freed.
    for (const char* key : {"api.v4l2.path", "device.path"})
        if (const char* found = gst_structure_get_string(properties, key); found && path.empty())
            path = found;
    gst_structure_free(properties);
    return path;
}

}  // namespace

gst_video_devices::gst_video_devices(std::weak_ptr<gst_media_engine> engine)
    : m_engine(std::move(engine)) {}

std::shared_ptr<media::video_device_collection> gst_video_devices::enumerateVideoDevices() {
    if (!ensure_gstreamer()) return nullptr;
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    std::vector<std::pair<std::string, std::string>> cameras;
    // The monitor was never started, so this call probes for the devices present now. The list and
    // its device references are ours to free.
    GList* devices = gst_device_monitor_get_devices(monitor);
    for (GList* item = devices; item; item = item->next) {
        auto* device = GST_DEVICE(item->data);
        const std::string path = device_path(device);
        gchar* name = gst_device_get_display_name(device);
        // Sources without a path are left out; a camera without a name is shown by its path.
        if (!path.empty()) cameras.emplace_back(name ? name : path, path);
        g_free(name);
    }
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    return std::make_shared<gst_video_device_list>(std::move(cameras));
}

int gst_video_devices::setDevice(const std::string& deviceId) {
    const auto engine = m_engine.lock();
    // The engine is held weakly and may be gone. The id is not checked against the cameras found,
    // so 0 means only that the engine was told.
    if (!engine) return kNoSuchDevice;
    engine->set_camera(deviceId);
    return 0;
}

int gst_video_device_list::getDevice(int index, std::string& name, std::string& deviceId) {
    // With two cameras, indexes 0 and 1 are valid and 2 gives -2, leaving both outputs untouched.
    if (index < 0 || index >= getCount()) return kNoSuchDevice;
    name = m_cameras[static_cast<size_t>(index)].first;
    deviceId = m_cameras[static_cast<size_t>(index)].second;
    return 0;
}

}  // namespace velorin::conference::gst
