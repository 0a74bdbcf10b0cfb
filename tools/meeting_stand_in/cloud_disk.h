#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace velorin_tools {

// The file server's directory and cloud-disk lists ("/FileServer/group/getResourceList",
// "/FileServer/cloudDisk/fileList"), answered from a scripted tree: catalogs by id, kept as
// given (a test may script a malformed one), and the cloud disk's files.
class cloud_disk {
public:
    static bool serves(const std::string& path);

    // The reply body for a form posted to that path.
    std::string handle(const std::string& path, const std::map<std::string, std::string>& form);

    // "cloudDisk" {catalogs?: {"<id>": catalog}, files?: [...]}: replaces the parts given. Null
    // for other commands.
    nlohmann::json control(const nlohmann::json& command);

private:
    nlohmann::json m_catalogs = {{"0",
                                  {{"catalogId", 0},
                                   {"catalogs", nlohmann::json::array()},
                                   {"resources", nlohmann::json::array()}}}};
    nlohmann::json m_files = nlohmann::json::array();
};

}  // namespace velorin_tools
