#pragma once

#include "core/json_data.h"

#include <memory>
#include <string>

namespace VLCore {

// The engine's named JSON configurations. Nothing is cached: every request reads the file that
// the application registered under the name, so edits take effect on the next request.
class ConfigPool {
public:
    static ConfigPool& instance();
    virtual ~ConfigPool() = default;

    // Empty when the name is unknown, or the file is missing or not valid JSON.
    std::shared_ptr<JsonData> get(const std::string& name) const;

private:
    ConfigPool() = default;
};

}  // namespace VLCore
