#pragma once

#include "core/log/logger.h"

#include <map>
#include <memory>
#include <string>

namespace VLCore::Log {

// The engine's named loggers, built from the "LogService" configuration.
class LogService {
public:
    // False when there is no usable configuration; a logger whose entry is malformed is skipped
    // with a console warning, the others are built.
    bool init();

    // The logger of that exact name, else "default"; empty when neither exists.
    std::shared_ptr<Logger> getLogger(const std::string& name) const;

private:
    std::map<std::string, std::shared_ptr<Logger>> m_loggers;
};

}  // namespace VLCore::Log
