#pragma once

#include "core/action/base_executor.h"

namespace VLCore {

// Makes a received page the meeting topic's page, which the channel board then shows.
class PageExecutor : public BaseExecutor {
public:
    // Pending (false) while no topic is open; the pool calls again.
    bool execute() override;
};

}  // namespace VLCore
