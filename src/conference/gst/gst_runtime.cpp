/*
 * Runs GStreamer's initialisation once and holds back callbacks until it has ended. Callers may
 * ask directly through ensure_gstreamer, which blocks, or leave a callback that the background
 * thread runs.
 */
#include "conference/gst/gst_runtime.h"

#include <gst/gst.h>

#include <QDebug>

#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace velorin::conference::gst {

bool ensure_gstreamer() {
    static std::once_flag once;
    static bool ready = false;
    // Concurrent callers wait here until the first one finishes. A failure is remembered and not
    // tried again.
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

namespace {

struct preparation {
    std::mutex lock;
    bool ended = false;
    std::vector<std::function<void()>> waiting;
};

// Made before the thread that uses it, so that it goes only after the thread was joined.
preparation& start_preparation() {
    struct joined_thread {
        std::thread thread;
        ~joined_thread() { thread.join(); }
    };
    static preparation state;
    static joined_thread preparing{std::thread([] {
        ensure_gstreamer();
        std::vector<std::function<void()>> waiting;
        {
            std::lock_guard<std::mutex> hold(state.lock);
            // Set under the same lock as the list, so a callback is either in the list taken here
            // or sees the end and runs at once.
            state.ended = true;
            waiting.swap(state.waiting);
        }
        // Run without the lock, so a callback may itself call when_gstreamer_prepared. They run
        // after a failed initialisation too.
        for (const auto& ready : waiting) ready();
    })};
    return state;
}

}  // namespace

void prepare_gstreamer() {
    start_preparation();
}

void when_gstreamer_prepared(std::function<void()> ready) {
    preparation& state = start_preparation();
    {
        std::lock_guard<std::mutex> hold(state.lock);
        if (!state.ended) {
            state.waiting.push_back(std::move(ready));
            return;
        }
    }
    ready();
}

}  // namespace velorin::conference::gst
