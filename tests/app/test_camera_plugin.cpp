// A GStreamer plugin of the tests: a device provider that lists one camera whose device node does
// not exist. A program run with it in GST_PLUGIN_PATH finds a camera to offer on a machine that
// has none, and opening it falls back to the test picture, as a camera that cannot be opened does.
#include <gst/gst.h>

namespace {

constexpr const char* kCameraName = "Test camera";
constexpr const char* kCameraPath = "/dev/velorin-test-camera";

struct TestCamera {
    GstDevice parent;
};
struct TestCameraClass {
    GstDeviceClass parent_class;
};
G_DEFINE_TYPE(TestCamera, test_camera, GST_TYPE_DEVICE)

void test_camera_class_init(TestCameraClass*) {}
void test_camera_init(TestCamera*) {}

struct TestCameraProvider {
    GstDeviceProvider parent;
};
struct TestCameraProviderClass {
    GstDeviceProviderClass parent_class;
};
G_DEFINE_TYPE(TestCameraProvider, test_camera_provider, GST_TYPE_DEVICE_PROVIDER)

GList* probe(GstDeviceProvider*) {
    GstCaps* caps = gst_caps_new_empty_simple("video/x-raw");
    GstStructure* properties =
        gst_structure_new("properties", "device.path", G_TYPE_STRING, kCameraPath, nullptr);
    gpointer camera =
        g_object_new(test_camera_get_type(), "display-name", kCameraName, "device-class",
                     "Video/Source", "caps", caps, "properties", properties, nullptr);
    gst_caps_unref(caps);
    gst_structure_free(properties);
    return g_list_append(nullptr, camera);
}

void test_camera_provider_class_init(TestCameraProviderClass* type) {
    GstDeviceProviderClass* provider = GST_DEVICE_PROVIDER_CLASS(type);
    provider->probe = probe;
    gst_device_provider_class_set_static_metadata(provider, "Test camera", "Source/Video",
                                                  "One camera without a device", "Velorin");
}

void test_camera_provider_init(TestCameraProvider*) {}

gboolean register_provider(GstPlugin* plugin) {
    return gst_device_provider_register(plugin, "velorintestcamera", GST_RANK_PRIMARY,
                                        test_camera_provider_get_type());
}

}  // namespace

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, velorintestcamera,
                  "A camera for program tests", register_provider, "1.0", "unknown", "velorin",
                  "velorin")
