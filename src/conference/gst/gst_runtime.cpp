#include "conference/gst/gst_runtime.h"

#include <gst/gst.h>

#include <QDebug>

#include <mutex>
#include <thread>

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

void prepare_gstreamer() {
    struct joined_thread {
        std::thread thread;
        ~joined_thread() { thread.join(); }
    };
    static joined_thread preparing{std::thread([] { ensure_gstreamer(); })};
}

}  // namespace velorin::conference::gst
