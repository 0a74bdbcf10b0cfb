/*
 * Runs the stored call once; the status goes to 2, then to 3, or to 5 when a std::exception leaves
 * the call.
 */
#include "mission/task_mission.h"

#include <exception>

namespace velorin::mission {

void task_mission::execute() {
    set_status(2);
    try {
        if (m_task) m_task();
        set_status(3);
    } catch (const std::exception& error) {
        if (m_logger) m_logger->warning("mission failed: %s\n", error.what());
        set_status(5);
    }
}

}  // namespace velorin::mission
