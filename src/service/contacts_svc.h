#pragma once

#include "service/api_svc_base.h"

#include <QJsonArray>

namespace mardusk::velorin::service {

// The user's contacts and recent contacts, for the invitation dialog; one per view.
class contacts_svc : public api_svc_base {
    Q_OBJECT
public:
    explicit contacts_svc(QObject* parent = nullptr);

    void get_contacts();
    void get_recent_list(int rows);

signals:
    void contacts_retrieved(QJsonArray data);
    void contacts_retrieve_failed();
    void recent_contacts_retrieved(QJsonArray data);
    void recent_contacts_retrieve_failed();
};

}  // namespace mardusk::velorin::service
