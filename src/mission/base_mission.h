#pragma once

#include "core/guid.h"
#include "core/log/logger.h"

#include <atomic>
#include <functional>
#include <memory>

namespace velorin::mission {

// 2 running, 3 succeeded, 5 failed; 0 until the mission starts.
using mission_status = int;

// A background job run by a mission pool; subclasses report progress through their status.
class base_mission {
public:
    using status_callback = std::function<void(VLCore::Guid&, mission_status, base_mission*)>;

    base_mission();
    virtual ~base_mission() = 0;

    virtual void execute() = 0;
    // Called by a subclass when an attempt failed and fewer attempts than the limit were made.
    virtual void retry() {}

    // Stores the status, then tells the callback on the calling thread.
    void set_status(mission_status status);
    mission_status get_status() const { return m_status; }
    void set_status_callback(status_callback callback);

    const VLCore::Guid& get_id() const { return m_id; }
    void set_id(const VLCore::Guid& id) { m_id = id; }

protected:
    std::atomic<mission_status> m_status{0};
    VLCore::Guid m_id;
    status_callback m_statusCallback;
    int m_retryLimit = 0;
    std::shared_ptr<VLCore::Log::Logger> m_logger;
};

}  // namespace velorin::mission
