#pragma once

#include <chrono>
#include <string>

struct pa_context;
struct pa_mainloop;
struct pa_operation;

namespace mardusk::velorin::util {

// One short-lived connection to the desktop's sound server (PulseAudio, or PipeWire's
// PulseAudio service), run on the calling thread until each answer is in. A server that does not
// answer within a short limit counts as absent; none is started for us. Whatever it opened is
// closed again when it goes.
class pulse_connection {
public:
    pulse_connection();
    ~pulse_connection();
    pulse_connection(const pulse_connection&) = delete;
    pulse_connection& operator=(const pulse_connection&) = delete;

    // 0 while every step so far succeeded, else the first failure's code.
    int error() const { return m_error; }

    // The default playback device's name and whether its mute flag is set.
    bool read_default_sink(std::string& name, bool& muted);
    bool set_sink_muted(const std::string& name, bool mute);
    // Whether the server names a default recording device that exists.
    bool has_default_source();
    // Runs until the server tells of a change of a playback device or of its defaults, or the
    // limit passed: true on a change. The connection stays subscribed for the next wait.
    bool wait_for_change(std::chrono::milliseconds limit);

private:
    bool fail(int code);
    // Runs the loop until the operation is done; a missing operation or a lost connection fails.
    void finish(pa_operation* operation);
    template <typename Done>
    bool run_until(const Done& done, std::chrono::milliseconds limit);
    template <typename Done>
    bool run_until(const Done& done);
    std::string default_device(bool sink);

    pa_mainloop* m_loop;
    pa_context* m_context;
    int m_error = 0;
    bool m_subscribed = false;
    bool m_changed = false;
};

}  // namespace mardusk::velorin::util
