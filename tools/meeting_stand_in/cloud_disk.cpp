/*
 * Answers the two list requests from JSON that control replaces at run time; handle treats any
 * path but the file list as a catalog request, so serves is to be asked first.
 */
#include "cloud_disk.h"

namespace velorin_tools {

namespace {

using json = nlohmann::json;

constexpr const char* kCatalogPath = "/FileServer/group/getResourceList";
constexpr const char* kFileListPath = "/FileServer/cloudDisk/fileList";

}  // namespace

bool cloud_disk::serves(const std::string& path) {
    return path == kCatalogPath || path == kFileListPath;
}

std::string cloud_disk::handle(const std::string& path,
                               const std::map<std::string, std::string>& form) {
    if (path == kFileListPath)
        return json{{"state", true}, {"result", {{"files", m_files}}}}.dump();
    const auto catalog = form.find("catalogId");
    const std::string id = catalog == form.end() ? std::string() : catalog->second;
    // Checked first because operator[] on a JSON object would add a null catalog under an unknown
    // id.
    if (!m_catalogs.contains(id))
        return json{{"state", false}, {"message", "no such catalog"}}.dump();
    return json{{"state", true}, {"result", m_catalogs[id]}}.dump();
}

json cloud_disk::control(const json& command) {
    if (command.value("cmd", "") != "cloudDisk") return nullptr;
    // The tree is replaced whole, not merged: the built-in catalog "0" is gone unless the command
    // brings its own.
    if (command.contains("catalogs")) m_catalogs = command["catalogs"];
    if (command.contains("files")) m_files = command["files"];
    return {{"ok", true}};
}

}  // namespace velorin_tools
