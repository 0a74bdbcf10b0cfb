/*
 * Builds a GStreamer pipeline from a text description, links extra elements to either end, runs it
 * and tears it down. The order is build, then add elements and set callbacks, then start; a failed
 * build or start leaves no pipeline, so running() is false. Bus messages are handled on whichever
 * thread posts them: errors and element messages go to the owner's callbacks, and the rest are
 * dropped. A separate helper tries element factories in turn until one opens.
 */
#include "conference/gst/gst_pipeline.h"

#include "conference/gst/gst_runtime.h"

#include <gst/gst.h>

#include <QDebug>

namespace velorin::conference::gst {

namespace {

// Every message ends here: a sync handler that drops a message owns it, and one kept would keep
// its source, and with it the whole pipeline and its bus, alive after the pipeline stopped.
GstBusSyncReply on_bus(GstBus*, GstMessage* message, gpointer pipeline) {
    auto* owner = static_cast<gst_pipeline*>(pipeline);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT) {
        // The structure belongs to the message, which is released below, so a callback must copy
        // what it wants to keep.
        owner->report_element_message(GST_MESSAGE_SRC_NAME(message),
                                      gst_message_get_structure(message));
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        owner->report_error(error ? error->code : -1, error ? error->message : "");
        g_clear_error(&error);
    }
    gst_message_unref(message);
    return GST_BUS_DROP;
}

}  // namespace

gst_pipeline::~gst_pipeline() {
    stop();
}

bool gst_pipeline::build(const char* description, const char* purpose) {
    stop();
    m_purpose = purpose;
    if (!ensure_gstreamer()) return false;
    GError* error = nullptr;
    // Fatal errors only: a missing element makes the whole description fail.
    GstElement* made =
        gst_parse_launch_full(description, nullptr, GST_PARSE_FLAG_FATAL_ERRORS, &error);
    if (!made || error) {
        qWarning() << "media pipeline" << purpose << ":" << (error ? error->message : "");
        g_clear_error(&error);
        if (made) gst_object_unref(made);
        return false;
    }
    m_pipeline = made;
    GstBus* bus = gst_element_get_bus(m_pipeline);
    // Installed before any state change, so errors posted while the pipeline starts are reported
    // too.
    gst_bus_set_sync_handler(bus, &on_bus, this, nullptr);
    gst_object_unref(bus);
    return true;
}

bool gst_pipeline::prepend(GstElement* source, const char* head) {
    return add_linked(source, head, true);
}

bool gst_pipeline::append(GstElement* sink, const char* tail) {
    return add_linked(sink, tail, false);
}

bool gst_pipeline::add_linked(GstElement* added, const char* neighbour, bool addedFirst) {
    if (!m_pipeline || !added) {
        // The caller's reference is consumed on this path as well, so it need not release the
        // element after a failure.
        if (added) gst_object_unref(added);
        return false;
    }
    GstElement* other = element(neighbour);
    // The element must come with a full reference, as first_usable_element returns it: the bin
    // would take over a floating one, and the release below would then drop the bin's own.
    gst_bin_add(GST_BIN(m_pipeline), added);
    // The bin holds its own reference now.
    gst_object_unref(added);
    // When the link fails or the neighbour is missing, the new element stays in the bin until the
    // pipeline is stopped.
    const bool linked =
        other && (addedFirst ? gst_element_link(added, other) : gst_element_link(other, added));
    if (other) gst_object_unref(other);
    if (!linked) qWarning() << "media pipeline" << m_purpose.c_str() << ": element does not link";
    return linked;
}

bool gst_pipeline::start() {
    if (!m_pipeline) return false;
    // A state change still in progress counts as started; later trouble arrives through the error
    // callback.
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE)
        return true;
    qWarning() << "media pipeline" << m_purpose.c_str() << ": does not start";
    stop();
    return false;
}

bool gst_pipeline::set_playing(bool playing) {
    if (!m_pipeline) return false;
    if (gst_element_set_state(m_pipeline, playing ? GST_STATE_PLAYING : GST_STATE_PAUSED) !=
        GST_STATE_CHANGE_FAILURE)
        return true;
    qWarning() << "media pipeline" << m_purpose.c_str() << ": does not"
               << (playing ? "play" : "pause");
    return false;
}

void release_pipeline(GstElement*& pipeline) {
    if (!pipeline) return;
    // The state change comes first: once the streaming threads have ended, none of them can be
    // inside the handler when it is removed. Called on a streaming thread, this would make the
    // thread wait for itself.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    GstBus* bus = gst_element_get_bus(pipeline);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(pipeline);
    pipeline = nullptr;
}

void gst_pipeline::stop() {
    release_pipeline(m_pipeline);
}

GstElement* gst_pipeline::element(const char* name) const {
    return m_pipeline ? gst_bin_get_by_name(GST_BIN(m_pipeline), name) : nullptr;
}

void gst_pipeline::report_error(int code, const std::string& message) {
    qWarning() << "media pipeline" << m_purpose.c_str() << "error:" << message.c_str();
    if (m_onError) m_onError(code, message);
}

void gst_pipeline::report_element_message(const char* source, const GstStructure* content) {
    if (m_onElementMessage && content) m_onElementMessage(source ? source : "", content);
}

GstElement* first_usable_element(std::initializer_list<const char*> factories,
                                 const std::function<void(GstElement*)>& configure) {
    if (!ensure_gstreamer()) return nullptr;
    for (const char* factory : factories) {
        GstElement* candidate = gst_element_factory_make(factory, nullptr);
        if (!candidate) continue;
        gst_object_ref_sink(candidate);
        // Set before opening, since properties such as the device decide what READY opens. This
        // also runs for candidates that are then rejected.
        if (configure) configure(candidate);
        const bool opens =
            gst_element_set_state(candidate, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
        // GStreamer wants an element in NULL before its last reference goes, which matters for a
        // rejected candidate.
        gst_element_set_state(candidate, GST_STATE_NULL);
        if (opens) return candidate;
        gst_object_unref(candidate);
    }
    return nullptr;
}

}  // namespace velorin::conference::gst
