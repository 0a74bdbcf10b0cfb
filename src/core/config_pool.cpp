/*
 * Turns a configuration name into parsed JSON: the service supplies the path, the file is read
 * afresh, and failure comes back as null. Only invalid JSON leaves a warning; an unknown name or a
 * file that won't open is silent.
 */
#include "core/config_pool.h"

#include "core/log/config_warning.h"
#include "io/velorin_service.h"

#include <fstream>

namespace VLCore {

ConfigPool& ConfigPool::instance() {
    static ConfigPool pool;
    return pool;
}

std::shared_ptr<JsonData> ConfigPool::get(const std::string& name) const {
    const std::string& path = VLIO::VelorinService::instance().getConfig(name);
    if (path.empty()) return nullptr;
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) return nullptr;

    // Reads the first complete value; the library skips a UTF-8 byte-order mark.
    nlohmann::json value;
    // The stream operator throws on malformed input, and an empty file counts as such.
    try {
        file >> value;
    } catch (const nlohmann::json::exception& error) {
        Log::configWarning("Config %s is not valid JSON: %s\n", name.c_str(), error.what());
        return nullptr;
    }
    return std::make_shared<JsonData>(std::move(value));
}

}  // namespace VLCore
