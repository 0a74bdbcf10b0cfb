#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velorin_tools {

// The meeting's file server as the stand-in plays it: uploads are spooled to disk and filed,
// resources are served from disk in blocks, and a test can script a fault on any path. Nothing
// of a file is held in memory, so files of hundreds of MB pass through.
class file_server {
public:
    // What one request gets: a head and either a small body or a file sent in blocks.
    struct reply {
        std::string head;
        std::string body;
        std::string file;
        uint64_t file_size = 0;
        // The connection ends after this many body bytes (a drop midway).
        uint64_t drop_after = std::numeric_limits<uint64_t>::max();
        // The first body byte is sent changed (wrong bytes under the announced length).
        bool corrupt = false;
        // Nothing is sent and the connection is held until the stand-in stops.
        bool stall = false;
        // The whole reply waits this long ("slow").
        int delay_ms = 0;
    };

    file_server();
    ~file_server();
    file_server(const file_server&) = delete;
    file_server& operator=(const file_server&) = delete;

    static bool serves(const std::string& target);
    // Where a request's body is spooled.
    std::string spool_path();

    // One request whose body is in `body`, or spooled to `spool` (a multipart upload). Adds the
    // request's query, form or parts to `record`, and for a resource filed in a group its id
    // ("added") and the session that filed it ("session").
    reply handle(const std::string& method, const std::string& target,
                 const std::string& contentType, const std::string& body, const std::string& spool,
                 nlohmann::json& record);

    // "fileFault" {path, fault: "" | "drop" | "stall" | "slow" | "404" | "500" |
    // "wrongBytes" | "noLength" | "redirectFile"}; "fileResource" {resourceId, source, pdf}: a file
    // on disk served for that resource (or as its converted PDF). Null for other commands.
    nlohmann::json control(const nlohmann::json& command);

private:
    struct stored_file {
        std::string path;
        std::string md5;
    };

    reply upload(const std::string& contentType, const std::string& spool, nlohmann::json& record);
    reply download(const std::map<std::string, std::string>& query, bool pdf);
    std::string file_path(const std::string& name) const;
    std::string new_file_id();

    std::string m_folder;
    int m_serial = 0;
    std::map<std::string, std::string> m_faults;
    // File id to the stored file; MD5 to file id; resource id to file id; resource to its PDF.
    std::map<std::string, stored_file> m_files;
    std::map<std::string, std::string> m_byMd5;
    std::map<std::string, std::string> m_resources;
    std::map<std::string, std::string> m_pdfs;
};

}  // namespace velorin_tools
