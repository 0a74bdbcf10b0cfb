/*
 * Asks the server for the user's contacts or recent contacts and turns each reply into either a
 * data signal or a failure signal. Both requests carry the board service's current session id.
 */
#include "service/contacts_svc.h"

#include "service/mediaboardsvc.h"

namespace mardusk::velorin::service {

contacts_svc::contacts_svc(QObject* parent) : api_svc_base(parent) {}

void contacts_svc::get_contacts() {
    post_form("/contact/getContacts",
              form_body({{"sessionId", mediaboardsvc::instance()->session_id()}}),
              [this](const QJsonObject& reply) {
                  // toBool() gives false for a missing "state" and for a text or number, so only a
                  // real JSON true counts as success.
                  if (reply.value("state").toBool())
                      emit contacts_retrieved(reply.value("result").toArray());
                  else
                      emit contacts_retrieve_failed();
              });
}

// The offset is fixed at 0, so rows alone sets how much of the list is asked for.
void contacts_svc::get_recent_list(int rows) {
    post_form("/contact/getRecentList",
              form_body({{"sessionId", mediaboardsvc::instance()->session_id()},
                         {"offset", "0"},
                         {"rows", QString::number(rows)}}),
              [this](const QJsonObject& reply) {
                  if (reply.value("state").toBool())
                      emit recent_contacts_retrieved(reply.value("result").toArray());
                  else
                      emit recent_contacts_retrieve_failed();
              });
}

}  // namespace mardusk::velorin::service
