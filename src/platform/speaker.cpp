#include "platform/speaker.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/volume.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace mardusk::velorin::util {

namespace {

// A sound server that does not answer within this time counts as absent: the button's click
// must not hang the window.
constexpr auto kReplyLimit = std::chrono::seconds(2);

// One short-lived connection to the desktop's sound server (PulseAudio, or PipeWire's
// PulseAudio service), run on the calling thread until each answer is in.
class pulse_connection {
public:
    pulse_connection() : m_loop(pa_mainloop_new()) {
        m_context = pa_context_new(pa_mainloop_get_api(m_loop), "velorin");
        // Without a server there is nothing to mute: none is started for us.
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            m_error = pa_context_errno(m_context);
            return;
        }
        const bool settled = run_until([this] {
            const pa_context_state_t state = pa_context_get_state(m_context);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        });
        if (pa_context_get_state(m_context) != PA_CONTEXT_READY)
            m_error = settled ? pa_context_errno(m_context) : PA_ERR_TIMEOUT;
    }
    ~pulse_connection() {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        pa_mainloop_free(m_loop);
    }
    pulse_connection(const pulse_connection&) = delete;
    pulse_connection& operator=(const pulse_connection&) = delete;

    // 0 while every step so far succeeded, else the first failure's code.
    int error() const { return m_error; }

    // The default playback device's name and volume.
    bool read_default_sink(std::string& name, pa_cvolume& volume) {
        if (m_error) return false;
        struct answer {
            std::string name;
            std::optional<pa_cvolume> volume;
        } found;
        finish(pa_context_get_server_info(
            m_context,
            [](pa_context*, const pa_server_info* info, void* data) {
                if (info && info->default_sink_name)
                    static_cast<answer*>(data)->name = info->default_sink_name;
            },
            &found));
        if (m_error) return false;
        if (found.name.empty()) return fail(PA_ERR_NOENTITY);
        finish(pa_context_get_sink_info_by_name(
            m_context, found.name.c_str(),
            [](pa_context*, const pa_sink_info* info, int, void* data) {
                if (info) static_cast<answer*>(data)->volume = info->volume;
            },
            &found));
        if (m_error) return false;
        if (!found.volume) return fail(PA_ERR_NOENTITY);
        name = found.name;
        volume = *found.volume;
        return true;
    }

    bool set_sink_volume(const std::string& name, const pa_cvolume& volume) {
        if (m_error) return false;
        int succeeded = 0;
        finish(pa_context_set_sink_volume_by_name(
            m_context, name.c_str(), &volume,
            [](pa_context*, int success, void* data) { *static_cast<int*>(data) = success; },
            &succeeded));
        return !m_error && (succeeded || fail(pa_context_errno(m_context)));
    }

private:
    bool fail(int code) {
        m_error = code ? code : PA_ERR_UNKNOWN;
        return false;
    }

    // Runs the loop until the operation is done; a missing operation or a lost connection fails.
    void finish(pa_operation* operation) {
        if (!operation) {
            fail(pa_context_errno(m_context));
            return;
        }
        const bool done = run_until(
            [operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; });
        if (!done) {
            pa_operation_cancel(operation);
            fail(PA_ERR_TIMEOUT);
        } else if (pa_operation_get_state(operation) != PA_OPERATION_DONE) {
            fail(pa_context_errno(m_context));
        }
        pa_operation_unref(operation);
    }

    // False when the limit passed first.
    bool run_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + kReplyLimit;
        while (!done()) {
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            if (pa_mainloop_prepare(m_loop, static_cast<int>(left.count())) < 0 ||
                pa_mainloop_poll(m_loop) < 0 || pa_mainloop_dispatch(m_loop) < 0)
                return false;
        }
        return true;
    }

    pa_mainloop* m_loop;
    pa_context* m_context;
    int m_error = 0;
};

class pulse_speaker : public speaker_volume {
public:
    long set_muted(bool mute) override {
        pulse_connection server;
        std::string sink;
        pa_cvolume current;
        if (!server.read_default_sink(sink, current)) return server.error();
        std::lock_guard<std::mutex> hold(m_lock);
        if (mute) {
            pa_cvolume silent;
            pa_cvolume_mute(&silent, current.channels);
            if (!server.set_sink_volume(sink, silent)) return server.error();
            m_saved = current;
            return 0;
        }
        // Nothing was muted here: the volume stays as it is.
        if (!m_saved) return 0;
        pa_cvolume restored = *m_saved;
        // Another device became the default meanwhile: its channels take the saved loudness.
        if (restored.channels != current.channels)
            pa_cvolume_set(&restored, current.channels, pa_cvolume_max(&*m_saved));
        return server.set_sink_volume(sink, restored) ? 0 : server.error();
    }

    bool is_muted() override {
        pulse_connection server;
        std::string sink;
        pa_cvolume current;
        if (!server.read_default_sink(sink, current)) throw speaker_unavailable();
        return pa_cvolume_max(&current) == PA_VOLUME_MUTED;
    }

private:
    std::mutex m_lock;
    // The volume that muting took away, for unmuting to give back.
    std::optional<pa_cvolume> m_saved;
};

}  // namespace

speaker_volume& platform_speaker() {
    static pulse_speaker speaker;
    return speaker;
}

long set_speaker_muted(bool mute) {
    return platform_speaker().set_muted(mute);
}

bool is_speaker_muted() {
    return platform_speaker().is_muted();
}

}  // namespace mardusk::velorin::util
