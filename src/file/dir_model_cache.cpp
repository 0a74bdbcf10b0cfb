/*
 * Serves directories from a map keyed by catalog id and goes to the network only on a miss or a
 * requested refresh. A fetch chains two requests: the first gets the file group id, which the
 * second sends with the session and catalog ids. The map entry is replaced only after the new
 * model has loaded, so a failed refresh keeps the old directory usable.
 */
#include "file/dir_model_cache.h"

#include "file/dir_model.h"
#include "io/velorin_service.h"
#include "util/logger.h"

namespace mardusk::velorin::file::model {

namespace {

constexpr int kPost = 1;

::velorin::mission::url_parts address(const VLIO::ServerInfo& server, const char* path) {
    return {server.scheme, server.host, server.port, path};
}

std::string session_id() {
    // Read anew for each request, so a changed session id takes effect without resetting the
    // cache.
    return std::string(VLIO::VelorinService::instance().getSessionId());
}

}  // namespace

dir_model_cache& dir_model_cache::instance() {
    // Built on first use. The constructor is public too, so a separate cache can be made and
    // handed to file_explorer.
    static dir_model_cache cache;
    return cache;
}

dir_model_cache::dir_model_cache() : m_logger(util::logger::make("dir_model_cache")) {}

dir_model_cache::~dir_model_cache() = default;

std::shared_ptr<dir_model> dir_model_cache::get(int catalogId, bool refresh) {
    const auto cached = m_models.find(catalogId);
    // Null on a first visit, so a failure below returns null; during a refresh it is the old
    // model, which serves as the fallback.
    std::shared_ptr<dir_model> known = cached == m_models.end() ? nullptr : cached->second;
    if (known && !refresh) return known;
    const auto catalog = get_resource_list(catalogId, get_file_group_id());
    if (!catalog) return known;
    // A new model is filled rather than the cached one, so holders of the earlier pointer keep
    // their rows unchanged.
    auto fresh = std::make_shared<dir_model>();
    if (!fresh->load(*catalog)) {
        m_logger->warn(QString("ignored the malformed catalog %1 (%2 characters)")
                           .arg(catalogId)
                           .arg(catalog->dump().size()));
        return known;
    }
    m_models[catalogId] = fresh;
    return fresh;
}

QString dir_model_cache::get_file_group_id() {
    ::velorin::mission::http_request request(kPost);
    // The limits apply to each request separately, so one fetch can wait through them twice.
    request.set_timeouts(m_timeouts);
    request.set_url(address(VLIO::VelorinService::instance().getBizServer(),
                            "/MeetingServer/file/getMyFileGroupId"));
    request.add_param("sessionId", session_id());
    const auto& reply = request.send();
    // The same field carries the failure message here and the group id on success.
    if (!reply.ok) {
        m_logger->warn("no file group: " + QString::fromStdString(reply.result_text));
        return {};
    }
    return QString::fromStdString(reply.result_text);
}

std::optional<nlohmann::json> dir_model_cache::get_resource_list(int catalogId,
                                                                 const QString& fileGroupId) {
    ::velorin::mission::http_request request(kPost);
    request.set_timeouts(m_timeouts);
    request.set_url(address(VLIO::VelorinService::instance().getFileServer(),
                            "/FileServer/group/getResourceList"));
    request.add_param("sessionId", session_id());
    request.add_param("catalogId", std::to_string(catalogId));
    request.add_param("fileGroupId", fileGroupId.toStdString());
    const auto& reply = request.send();
    if (!reply.ok) {
        m_logger->warn(QString("no catalog %1: ").arg(catalogId) +
                       QString::fromStdString(reply.result_text));
        return std::nullopt;
    }
    return reply.result;
}

}  // namespace mardusk::velorin::file::model
