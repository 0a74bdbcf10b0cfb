/*
 * Joins the minutes to the running program without keeping state of its own: identity is asked
 * from mediaboardsvc on each call, commands and notices pass through ipc_service, and the list
 * request goes out through the borrowed REST service.
 */
#include "service/minutes_link.h"

#include "service/api_svc_base.h"
#include "service/ipc_service.h"
#include "service/mediaboardsvc.h"

namespace mardusk::velorin::service {

void minutes_link::on_restored(QObject*, std::function<void()>) {}

QString host_minutes_link::session_id() const {
    return mediaboardsvc::instance()->session_id();
}

QString host_minutes_link::node_id() const {
    return mediaboardsvc::instance()->node_id();
}

bool host_minutes_link::send_command(const QString& frame) {
    auto* link = ipc_service::instance();
    // Read before the send, so the result tells whether a client was there when the frame was
    // handed over; the frame is sent either way.
    const bool connected = link->has_client();
    link->send_text_message(frame);
    return connected;
}

void host_minutes_link::request_list(const QString& body, reply done) {
    m_rest.post_form("/summary/getListByNode", body, std::move(done));
}

void host_minutes_link::listen(QObject* context, std::function<void(QJsonObject)> receive) {
    QObject::connect(ipc_service::instance(), &ipc_service::meeting_minutes_msg_received, context,
                     std::move(receive));
}

// Nothing here checks for an earlier drop, so a first connection made after this call runs the
// callback too.
void host_minutes_link::on_restored(QObject* context, std::function<void()> restored) {
    QObject::connect(ipc_service::instance(), &ipc_service::client_connected, context,
                     std::move(restored));
}

}  // namespace mardusk::velorin::service
