/*
 * Holds the state missions share: a logger, if the log service exists, and a status that is passed
 * on to an optional callback.
 */
#include "mission/base_mission.h"

#include "io/velorin_service.h"

namespace velorin::mission {

base_mission::base_mission() {
    if (const auto logService = VLIO::VelorinService::instance().getLogService())
        m_logger = logService->getLogger("mission");
}

// The destructor is pure virtual but still needs this body, because every subclass destructor
// calls it.
base_mission::~base_mission() = default;

void base_mission::set_status(mission_status status) {
    // Stored first, so a callback that reads get_status() sees the new value.
    m_status = status;
    if (m_statusCallback) m_statusCallback(m_id, status, this);
}

void base_mission::set_status_callback(status_callback callback) {
    m_statusCallback = std::move(callback);
}

}  // namespace velorin::mission
