#include "core/hub/service_bridge.h"

#include "cache/resource_transfer_service.h"
#include "io/velorin_service.h"
#include "session/session.h"

namespace VLCore {

bool ServiceBridge::sendAction(const char* text) {
    const auto session = VLIO::VelorinService::instance().getSession();
    return session && text && session->send_action(text) == 0;
}

void ServiceBridge::requestPage() {
    const auto session = VLIO::VelorinService::instance().getSession();
    const std::string topic = session ? session->topic_id() : std::string();
    if (!topic.empty()) session->join_room(topic);
}

namespace {

// Each request is logged, so a file that never shows up can be traced to its download.
void logDownload(const char* kind, const std::string& what) {
    const auto logService = VLIO::VelorinService::instance().getLogService();
    if (const auto logger = logService ? logService->getLogger("default") : nullptr)
        logger->info("%s download requested:%s\n", kind, what.c_str());
}

}  // namespace

void ServiceBridge::downloadResource(std::string a, std::string b, std::string c) {
    logDownload("resource", c + " " + b + " " + a);
    VLCache::ResourceTransferService::instance()->downloadResource(c, b, a);
}

void ServiceBridge::downloadOfficePdf(std::string a, std::string b, std::string c, std::string) {
    logDownload("converted pdf", c + " " + b + " " + a);
    VLCache::ResourceTransferService::instance()->downloadConvertedPdf(c, b, a);
}

void ServiceBridge::downloadAvatar(const std::string& accountId, std::string pictureAddress) {
    // The address may carry a signed query: only the account is logged.
    logDownload("avatar", accountId);
    VLCache::ResourceTransferService::downloadImage(accountId, pictureAddress);
}

}  // namespace VLCore
