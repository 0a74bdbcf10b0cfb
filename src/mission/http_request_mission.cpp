/*
 * Sends the prepared request, keeps the reply, and reports running followed by success or failure
 * through the status callback.
 */
#include "mission/http_request_mission.h"

namespace velorin::mission {
namespace {

constexpr mission_status kRunning = 2;
constexpr mission_status kSucceeded = 3;
constexpr mission_status kFailed = 5;

}  // namespace

http_request_mission::http_request_mission() : m_request(0) {}

http_request_mission::~http_request_mission() = default;

void http_request_mission::execute() {
    set_status(kRunning);
    // The reply is stored before the final status is set, because set_status() runs the callback
    // on this thread and the callback may read reply() at once.
    m_reply = m_request.send();
    if (!m_reply.ok) return fail("faile to exeucte http request:" + m_request.describe());
    if (m_logger) m_logger->info("mission execute http request success\n");
    set_status(kSucceeded);
}

void http_request_mission::fail(const std::string& text) {
    if (m_logger) m_logger->info("mission failed:%s\n", text.c_str());
    set_status(kFailed);
}

}  // namespace velorin::mission
