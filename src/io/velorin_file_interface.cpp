#include "io/velorin_file_interface.h"

#include "cache/resource_service.h"

#include <string>

namespace VLIO {

VelorinFileInterface* VelorinFileInterface::instance() {
    static VelorinFileInterface facade;
    return &facade;
}

bool VelorinFileInterface::reportResourceProgress(const char* resourceId, int status, int value1,
                                                  float percent, int value2) {
    VLCache::ResourceService::instance().updateProgress(resourceId ? resourceId : "", status,
                                                        value1, percent, value2);
    return true;
}

}  // namespace VLIO
