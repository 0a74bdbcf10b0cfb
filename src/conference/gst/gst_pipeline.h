#pragma once

#include <functional>
#include <initializer_list>
#include <string>

typedef struct _GstElement GstElement;
typedef struct _GstStructure GstStructure;

namespace velorin::conference::gst {

// One running pipeline made from a fixed description: every text from outside goes in as an
// element property, never into the description. Bus errors are logged and reported, never fatal.
class gst_pipeline {
public:
    using error_callback = std::function<void(int code, const std::string& message)>;

    gst_pipeline() = default;
    // Stops the pipeline: its streaming threads have ended when this returns.
    ~gst_pipeline();
    gst_pipeline(const gst_pipeline&) = delete;
    gst_pipeline& operator=(const gst_pipeline&) = delete;

    // False (logged) when an element is missing or the description does not parse.
    bool build(const char* description, const char* purpose);
    // Adds the element (taking its reference) in front of, or behind, the element of that name.
    bool prepend(GstElement* source, const char* head);
    bool append(GstElement* sink, const char* tail);
    // Called on a streaming thread; set before start.
    void on_error(error_callback callback) { m_onError = std::move(callback); }
    // An element's message with the element's name.
    using element_message_callback =
        std::function<void(const char* source, const GstStructure* content)>;
    void on_element_message(element_message_callback callback) {
        m_onElementMessage = std::move(callback);
    }
    bool start();
    // Plays a started pipeline, or holds it paused with its elements kept: a live pipeline's
    // threads then wait and cost nothing. A failure is logged and leaves the pipeline built.
    bool set_playing(bool playing);
    void stop();

    // A named element with a new reference, or null.
    GstElement* element(const char* name) const;
    bool running() const { return m_pipeline != nullptr; }

    void report_error(int code, const std::string& message);
    void report_element_message(const char* source, const GstStructure* content);
    // The pipeline itself, for adding and removing elements while it runs; null when not built.
    GstElement* pipeline() const { return m_pipeline; }

private:
    GstElement* m_pipeline = nullptr;
    std::string m_purpose;
    error_callback m_onError;
    element_message_callback m_onElementMessage;

    bool add_linked(GstElement* added, const char* neighbour, bool addedFirst);
};

// Sets the pipeline to NULL, which joins its streaming threads, drops its bus handler and its
// reference, and leaves it null. Nothing reaches the pipeline's owner afterwards.
void release_pipeline(GstElement*& pipeline);

// A new element of the first factory in the list that exists and opens its device (reaches
// READY) once configured, back in the NULL state; null when none does.
GstElement* first_usable_element(std::initializer_list<const char*> factories,
                                 const std::function<void(GstElement*)>& configure = {});

}  // namespace velorin::conference::gst
