#pragma once

#include "service/api_svc_base.h"

namespace mardusk::velorin::service {

// Searching a user by number and changing the own profile texts; one per view.
class user_svc : public api_svc_base {
    Q_OBJECT
public:
    explicit user_svc(QObject* parent = nullptr);

    void search_user(const QString& number);
    // The replies are not read.
    void update_company_name(const QString& companyName);
    void update_honor(const QString& honor);
    void update_nick_name(const QString& nickName);

signals:
    void user_found(QJsonObject data);
    void user_not_found();

private:
    void update(const QString& path, const QString& key, const QString& value);
};

}  // namespace mardusk::velorin::service
