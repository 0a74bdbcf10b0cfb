/*
 * Brings a local file into a file group on the file server in up to three steps: ask whether the
 * group already has the content, upload it if not, then register the resource with the resulting
 * file id. m_step drives the sequence and m_fileId carries the result of the first two steps into
 * the last. The path, checksum and ids have to be set before execute() runs, which does all its
 * network work on the calling thread. Upload progress goes out through the file interface.
 */
#include "mission/resource_sync_mission.h"

#include "core/file_path.h"
#include "core/json_parse.h"
#include "io/velorin_file_interface.h"
#include "io/velorin_service.h"
#include "networking/http_request.h"

#include <boost/format.hpp>
#include <nlohmann/json.hpp>

namespace velorin::mission {
namespace {

namespace networking = mardusk::whiteboard::networking;

// The upload retries are left to the caller; two is the limit the missions have always had.
constexpr int kRetryLimit = 2;
constexpr int kUploadingStatus = 1;

url_parts fileServerUrl(const std::string& path) {
    const VLIO::ServerInfo& server = VLIO::VelorinService::instance().getFileServer();
    return {server.scheme, server.host, server.port, path};
}

std::string sessionIdText() {
    return VLIO::VelorinService::instance().getSessionId().str();
}

}  // namespace

resource_sync_mission::resource_sync_mission(int mode) : m_mode(mode) {
    m_retryLimit = kRetryLimit;
}

resource_sync_mission::~resource_sync_mission() = default;

// The file name is derived again with each new path because all three requests send it.
void resource_sync_mission::set_local_path(std::string path) {
    m_localPath = std::move(path);
    m_fileName = VLCore::lastPathComponent(m_localPath);
}

// m_step is a member and moves on only after a step succeeds, so a later execute() resumes at the
// step that failed. If registering fails after an upload, the file is not sent again. Modes other
// than upload do nothing.
void resource_sync_mission::execute() {
    if (m_mode != kUploadMode) return;
    for (bool goOn = true; goOn;) {
        switch (m_step) {
            case kCheckGroup:
                goOn = check_group();
                // A valid id means the server already holds this content, so the upload is
                // skipped.
                if (goOn) m_step = m_fileId.isValid() ? kAddResource : kUpload;
                break;
            case kUpload:
                goOn = upload();
                if (goOn) m_step = kAddResource;
                break;
            case kAddResource:
                if (add_resource()) m_step = kDone;
                // The loop ends here whether or not registering worked; only m_step tells the two
                // apart, which is why it is tested after the loop.
                goOn = false;
                break;
            default:
                goOn = false;
        }
    }
    if (m_step == kDone) return;
    if (m_logger) {
        m_logger->warning("resource sync of %s failed at step %d", m_resourceId.str().c_str(),
                          m_step);
    }
    // The old count is compared and then raised: with a limit of 2, the first two failures see 0
    // and 1 and call retry(), while the third sees 2 and does not.
    if (m_attempts++ < m_retryLimit) retry();
}

void resource_sync_mission::report_upload_progress(const std::string& resourceId, uint64_t total,
                                                   uint64_t sent) {
    // A total of 0 would mean dividing by zero, so nothing is reported for it.
    if (total == 0) return;
    // Both counts are converted before dividing, since integer division would give 0 until the
    // end: 50 of 200 bytes gives 0.25, reported as 25.
    const float percent = static_cast<float>(sent) / static_cast<float>(total) * 100.0f;
    VLIO::VelorinFileInterface::reportResourceProgress(resourceId.c_str(), kUploadingStatus, 0,
                                                       percent, 0);
}

bool resource_sync_mission::check_group() {
    http_request request(0);
    request.set_url(fileServerUrl("/FileServer/group/exist"));
    request.add_query_param("name", m_fileName);
    request.add_query_param("md5", m_md5);
    request.add_query_param("fileGroupId", m_fileGroupId.str());
    request.add_query_param("sessionId", sessionIdText());
    const http_reply& reply = request.send();
    // Only a reply that never came stops the sync: whatever "state" says, a group that names no
    // file for this content gets it uploaded.
    if (!reply.ok) return false;
    // An empty result leaves m_fileId as it was; execute() then looks at the id, not at this
    // method's return value, to choose between uploading and registering.
    if (!reply.result_text.empty()) m_fileId = VLCore::Guid(reply.result_text);
    return true;
}

bool resource_sync_mission::upload() {
    const VLIO::ServerInfo& server = VLIO::VelorinService::instance().getFileServer();
    const std::string url = (boost::format("%1%://%2%:%3%/FileServer/file/upload") % server.scheme %
                             server.host % server.port)
                                .str();
    std::vector<networking::http_mime_part> parts(2);
    parts[0].name = "sessionId";
    parts[0].data = sessionIdText();
    parts[1].name = "file";
    // For a file part, data holds the path and not the content; is_file marks the difference.
    parts[1].data = m_localPath;
    parts[1].file_name = m_fileName;
    parts[1].is_file = true;

    const std::string resourceId = m_resourceId.str();
    // The lambda refers to the local resourceId, so it must not be called after upload() returns.
    const auto progress = [&resourceId](uint64_t total, uint64_t sent, bool&) {
        report_upload_progress(resourceId, total, sent);
    };
    std::string replyText;
    if (m_client.upload_string(url, parts, progress, replyText) != 0) return false;
    // at() throws on a missing key and get() on a wrong type, so a malformed reply ends in the
    // catch block as a failed upload instead of leaving the mission as an exception.
    try {
        const nlohmann::json reply = VLCore::parseJson(replyText);
        if (!reply.at("state").get<bool>()) return false;
        m_fileId = VLCore::Guid(reply.at("result").at("fileId").get<std::string>());
        // An id that does not parse as valid fails the step, so add_resource() is not reached with
        // it.
        return m_fileId.isValid();
    } catch (const std::exception& error) {
        if (m_logger) m_logger->warning("upload reply not understood: %s", error.what());
        return false;
    }
}

bool resource_sync_mission::add_resource() {
    http_request request(1);
    request.set_url(fileServerUrl("/FileServer/group/addResource"));
    request.add_param("sessionId", sessionIdText());
    request.add_param("fileGroupId", m_fileGroupId.str());
    request.add_param("resourceId", m_resourceId.str());
    request.add_param("catalogId", "0");
    request.add_param("resourceName", m_fileName);
    request.add_param("fileId", m_fileId.str());
    const http_reply& reply = request.send();
    // Unlike the group check, registering also needs a true "state": a reply that arrives but
    // reports a refusal leaves the step unfinished.
    return reply.ok && reply.state;
}

}  // namespace velorin::mission
