#include "conference/gst/gst_runtime.h"

#include <gst/gst.h>

#include <QDebug>

#include <mutex>

namespace velorin::conference::gst {

bool ensure_gstreamer() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        GError* error = nullptr;
        ready = gst_init_check(nullptr, nullptr, &error);
        if (!ready) {
            qWarning() << "GStreamer unavailable:" << (error ? error->message : "");
            g_clear_error(&error);
        }
    });
    return ready;
}

}  // namespace velorin::conference::gst
