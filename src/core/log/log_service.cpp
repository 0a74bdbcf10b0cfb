/*
 * Turns each entry of a configuration object into a logger kept under its name, then answers
 * lookups from that map, with one fallback name.
 */
#include "core/log/log_service.h"

#include "core/config_pool.h"
#include "core/log/config_warning.h"

namespace VLCore::Log {

bool LogService::init() {
    const auto config = ConfigPool::instance().get("LogService");
    if (!config) return false;
    if (!config->value().is_object()) {
        configWarning("%s\n", "LogService configuration is not an object");
        return false;
    }
    for (const auto& [name, entry] : config->value().items()) {
        try {
            JsonData loggerConfig(entry);
            auto logger = std::make_shared<Logger>();
            logger->setLevel(loggerConfig.getInt("DebugLevel"));
            logger->configure(JsonData(loggerConfig.getValue("OutPut")));
            // Stored only once level and outputs are read: an entry that throws before this leaves
            // no half-built logger, and its name then falls back to "default".
            m_loggers[name] = std::move(logger);
        } catch (const nlohmann::json::exception& error) {
            configWarning("Logger %s skipped: %s\n", name.c_str(), error.what());
        }
    }
    return true;
}

std::shared_ptr<Logger> LogService::getLogger(const std::string& name) const {
    auto found = m_loggers.find(name);
    if (found == m_loggers.end()) found = m_loggers.find("default");
    return found == m_loggers.end() ? nullptr : found->second;
}

}  // namespace VLCore::Log
