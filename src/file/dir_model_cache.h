#pragma once

#include "networking/http_request.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace mardusk::velorin::util {
class logger;
}

namespace mardusk::velorin::file::model {

class dir_model;

// The cloud-disk directories fetched so far, by catalog id, for the life of the program. A
// directory is fetched with two blocking requests on the calling thread: the user's file group,
// then the catalog.
class dir_model_cache {
public:
    static dir_model_cache& instance();
    dir_model_cache();
    ~dir_model_cache();

    // The cached directory unless refresh is asked for, else fetched; when the fetch fails the
    // cached one (or null).
    std::shared_ptr<dir_model> get(int catalogId, bool refresh);

    // Empty when the request fails.
    QString get_file_group_id();
    // The catalog ("result" of the reply); none when the request fails.
    std::optional<nlohmann::json> get_resource_list(int catalogId, const QString& fileGroupId);

    // How long a request may block; the engine's request limits by default.
    void set_timeouts(const ::velorin::mission::http_timeouts& timeouts) { m_timeouts = timeouts; }

private:
    std::map<int, std::shared_ptr<dir_model>> m_models;
    ::velorin::mission::http_timeouts m_timeouts;
    std::shared_ptr<util::logger> m_logger;
};

}  // namespace mardusk::velorin::file::model
