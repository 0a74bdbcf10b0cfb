#pragma once

#include "cache/resource_listener.h"

#include <mutex>
#include <string>
#include <vector>

namespace VLTest {

// Records every status report a resource record passes on, as "status,value1,percent,value2".
class ResourceRecorder final : public VLCache::ResourceListener {
public:
    int onResourceStatus(int status, int value1, float percent, int value2) override;
    std::vector<std::string> reports() const;

private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_reports;
};

}  // namespace VLTest
