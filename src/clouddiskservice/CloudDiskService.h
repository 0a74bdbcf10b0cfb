#pragma once

#include "service/api_svc_base.h"

#include <QJsonObject>

#include <functional>
#include <memory>

namespace mardusk::velorin::util {
class logger;
}

namespace mardusk::velorin::clouddiskservice {

// The file server's cloud-disk list of the logged-in user ("file" + "/FileServer").
class CloudDiskService : public service::api_svc_base {
    Q_OBJECT
public:
    static CloudDiskService* instance();
    explicit CloudDiskService(QObject* parent = nullptr);

    // The reply object reaches the callback once, when the reply has finished (a failure as
    // {"state": false, "neterrcode": code}).
    void file_list(std::function<void(QJsonObject)> done);

private:
    std::shared_ptr<util::logger> m_logger;
};

}  // namespace mardusk::velorin::clouddiskservice
