/*
 * Posts user requests as forms that carry the current board session's id; a search answers through
 * one of two signals, while profile changes go out without an answer to the caller.
 */
#include "service/user_svc.h"

#include "service/mediaboardsvc.h"

namespace mardusk::velorin::service {

user_svc::user_svc(QObject* parent) : api_svc_base(parent) {}

void user_svc::search_user(const QString& number) {
    post_form("/user/searchUser",
              form_body({{"sessionId", mediaboardsvc::instance()->session_id()},
                         {"number", number},
                         {"onlySearchParent", "0"}}),
              [this](const QJsonObject& reply) {
                  const QJsonValue result = reply.value("result");
                  // Both must hold: a state that is no JSON boolean, such as 1, reads as false,
                  // and a missing result is no object, so either ends in user_not_found.
                  if (reply.value("state").toBool() && result.isObject())
                      emit user_found(result.toObject());
                  else
                      emit user_not_found();
              });
}

// The profile setters differ only in path and field name: update_honor sends the fields sessionId
// and honor.
void user_svc::update(const QString& path, const QString& key, const QString& value) {
    post_form(path,
              form_body({{"sessionId", mediaboardsvc::instance()->session_id()}, {key, value}}),
              {});
}

void user_svc::update_company_name(const QString& companyName) {
    update("/user/updateCompanyName", "companyName", companyName);
}

void user_svc::update_honor(const QString& honor) {
    update("/user/updateHonor", "honor", honor);
}

void user_svc::update_nick_name(const QString& nickName) {
    update("/user/updateNickName", "nickName", nickName);
}

}  // namespace mardusk::velorin::service
