/*
 * Turns libpulse's asynchronous requests into blocking calls: the constructor connects, then each
 * request is handed to finish, which runs the main loop through run_until until the reply is in.
 * Replies arrive in callbacks that write to variables of the waiting method, or to m_changed for
 * subscribed events. A failure is kept in m_error, and the public operations do no further work
 * once it is set, so recovery takes a new object. Nothing is locked: one thread at a time may use
 * a connection.
 */
#include "platform/pulse_connection.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/subscribe.h>

#include <chrono>
#include <optional>

namespace mardusk::velorin::util {

namespace {

// A sound server that does not answer within this time counts as absent: a button's click or a
// join must not hang on it.
constexpr auto kReplyLimit = std::chrono::seconds(2);

}  // namespace

pulse_connection::pulse_connection() : m_loop(pa_mainloop_new()) {
    m_context = pa_context_new(pa_mainloop_get_api(m_loop), "velorin");
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        m_error = pa_context_errno(m_context);
        return;
    }
    // Connecting only begins above; the state advances while the loop runs. The wait also ends on
    // a failed or terminated context, so a refusal does not use up the whole limit.
    const bool settled = run_until([this] {
        const pa_context_state_t state = pa_context_get_state(m_context);
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    });
    if (pa_context_get_state(m_context) != PA_CONTEXT_READY)
        m_error = settled ? pa_context_errno(m_context) : PA_ERR_TIMEOUT;
}

pulse_connection::~pulse_connection() {
    // The context works through the loop's API, so the loop must be freed last.
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    pa_mainloop_free(m_loop);
}

// An empty name means either a failure or that no default is set; callers tell the two apart by
// m_error.
std::string pulse_connection::default_device(bool sink) {
    std::string name;
    if (m_error) return name;
    struct answer {
        bool sink;
        std::string* name;
    } asked{sink, &name};
    finish(pa_context_get_server_info(
        m_context,
        [](pa_context*, const pa_server_info* info, void* data) {
            const auto* wanted = static_cast<answer*>(data);
            const char* found =
                info ? (wanted->sink ? info->default_sink_name : info->default_source_name)
                     : nullptr;
            // The server info is valid only during the callback, so the name is copied.
            if (found) *wanted->name = found;
        },
        &asked));
    return m_error ? std::string() : name;
}

bool pulse_connection::read_default_sink(std::string& name, bool& muted) {
    const std::string sink = default_device(true);
    if (m_error) return false;
    if (sink.empty()) return fail(PA_ERR_NOENTITY);
    std::optional<bool> flag;
    // The callback runs once for the sink and again with a null info to end the list, which must
    // not overwrite the answer. The flag stays empty if no sink was reported, which differs from
    // false, an unmuted one.
    finish(pa_context_get_sink_info_by_name(
        m_context, sink.c_str(),
        [](pa_context*, const pa_sink_info* info, int, void* data) {
            if (info) *static_cast<std::optional<bool>*>(data) = info->mute != 0;
        },
        &flag));
    if (m_error) return false;
    if (!flag) return fail(PA_ERR_NOENTITY);
    // The outputs are written only here, so a failed read leaves the caller's values as they were.
    name = sink;
    muted = *flag;
    return true;
}

bool pulse_connection::set_sink_muted(const std::string& name, bool mute) {
    if (m_error) return false;
    int succeeded = 0;
    finish(pa_context_set_sink_mute_by_name(
        m_context, name.c_str(), mute ? 1 : 0,
        [](pa_context*, int success, void* data) { *static_cast<int*>(data) = success; },
        &succeeded));
    // A completed operation may still carry a refusal: success 0 goes to fail, which records the
    // code and yields false.
    return !m_error && (succeeded || fail(pa_context_errno(m_context)));
}

// A missing default or an unknown name gives false without setting m_error, so the connection
// stays usable.
bool pulse_connection::has_default_source() {
    const std::string source = default_device(false);
    if (m_error || source.empty()) return false;
    bool found = false;
    finish(pa_context_get_source_info_by_name(
        m_context, source.c_str(),
        [](pa_context*, const pa_source_info* info, int, void* data) {
            if (info) *static_cast<bool*>(data) = true;
        },
        &found));
    return !m_error && found;
}

bool pulse_connection::wait_for_change(std::chrono::milliseconds limit) {
    if (m_error) return false;
    if (!m_subscribed) {
        // The callback keeps the address of m_changed for the connection's whole life, so the
        // object must stay where it is.
        pa_context_set_subscribe_callback(
            m_context,
            [](pa_context*, pa_subscription_event_type_t, uint32_t, void* data) {
                *static_cast<bool*>(data) = true;
            },
            &m_changed);
        finish(pa_context_subscribe(m_context,
                                    static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK |
                                                                        PA_SUBSCRIPTION_MASK_SERVER),
                                    nullptr, nullptr));
        if (m_error) return false;
        m_subscribed = true;
    }
    // Cleared so that an earlier change does not end this wait. Events that arrived while the loop
    // stood still are not dispatched yet, and are still seen below.
    m_changed = false;
    const auto lost = [this] { return !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)); };
    run_until([&] { return m_changed || lost(); }, limit);
    // A limit that merely passed is no error; a lost server is recorded, so that the owner can
    // tell it needs a new connection.
    if (lost()) fail(pa_context_errno(m_context));
    return m_changed;
}

bool pulse_connection::fail(int code) {
    // Zero would read as success in m_error, so an unknown cause gets a code of its own.
    m_error = code ? code : PA_ERR_UNKNOWN;
    return false;
}

void pulse_connection::finish(pa_operation* operation) {
    if (!operation) {
        fail(pa_context_errno(m_context));
        return;
    }
    const bool done = run_until(
        [operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; });
    if (!done) {
        // Cancelling keeps the callback from running later, when the caller's variables it points
        // to are gone.
        pa_operation_cancel(operation);
        fail(PA_ERR_TIMEOUT);
    } else if (pa_operation_get_state(operation) != PA_OPERATION_DONE) {
        fail(pa_context_errno(m_context));
    }
    pa_operation_unref(operation);
}

template <typename Done>
bool pulse_connection::run_until(const Done& done) {
    return run_until(done, kReplyLimit);
}

// False when the limit passed first.
template <typename Done>
bool pulse_connection::run_until(const Done& done, std::chrono::milliseconds limit) {
    // A fixed deadline: events that wake the loop without satisfying done do not extend the wait.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // One pass of the loop, in the order libpulse requires. The timeout is in microseconds,
        // 2000000 for two seconds, and must fit an int.
        if (pa_mainloop_prepare(m_loop, static_cast<int>(left.count())) < 0 ||
            pa_mainloop_poll(m_loop) < 0 || pa_mainloop_dispatch(m_loop) < 0)
            return fail(PA_ERR_INTERNAL);
    }
    return true;
}

}  // namespace mardusk::velorin::util
