/*
 * Posts the current session identifier as a form to the file server's cloud-disk list and hands
 * the reply to the caller's callback. The base class receives the server address at construction,
 * so a request names only its path.
 */
#include "clouddiskservice/CloudDiskService.h"

#include "service/mediaboardsvc.h"
#include "util/logger.h"
#include "util/server_settings.h"

namespace mardusk::velorin::clouddiskservice {

namespace {

const char* const kFileListPath = "/cloudDisk/fileList";

QString base_address() {
    return util::load_server_settings().file + "/FileServer";
}

}  // namespace

CloudDiskService* CloudDiskService::instance() {
    static CloudDiskService service;
    return &service;
}

CloudDiskService::CloudDiskService(QObject* parent)
    : api_svc_base(base_address(), parent), m_logger(util::logger::make("CloudDiskService")) {}

void CloudDiskService::file_list(std::function<void(QJsonObject)> done) {
    // The settings are loaded again here just for the log line.
    m_logger->debug("post " + base_address() + kFileListPath);
    post_form(kFileListPath,
              form_body({{"sessionId", service::mediaboardsvc::instance()->session_id()}}),
              std::move(done));
}

}  // namespace mardusk::velorin::clouddiskservice
