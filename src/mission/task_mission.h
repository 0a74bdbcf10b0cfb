#pragma once

#include "mission/base_mission.h"

#include <functional>

namespace velorin::mission {

// A call that must not run on the thread that asks for it (a blocking REST call asked for on
// the receive thread), run once by a mission pool.
class task_mission : public base_mission {
public:
    explicit task_mission(std::function<void()> task) : m_task(std::move(task)) {}

    void execute() override;

private:
    std::function<void()> m_task;
};

}  // namespace velorin::mission
