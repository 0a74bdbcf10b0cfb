#pragma once

#include "core/guid.h"
#include "mission/base_mission.h"
#include "networking/transfer_client.h"

#include <string>

namespace velorin::mission {

// Puts a local file the user inserted into the meeting's file group: asks whether the group
// already holds it, uploads it when not, then adds it to the group as the board resource.
// Upload progress reaches the resource as status 1 through the file facade.
class resource_sync_mission : public base_mission {
public:
    // Only mode 1 (upload) does anything.
    static constexpr int kUploadMode = 1;
    // Steps in their order; `step` names the next one to run.
    static constexpr int kCheckGroup = 0;
    static constexpr int kUpload = 1;
    static constexpr int kAddResource = 2;
    static constexpr int kDone = 3;

    explicit resource_sync_mission(int mode);
    ~resource_sync_mission() override;

    void set_md5(std::string md5) { m_md5 = std::move(md5); }
    // Also takes the file name, the path's last component.
    void set_local_path(std::string path);
    void set_resource_id(const VLCore::Guid& id) { m_resourceId = id; }
    void set_file_group_id(const VLCore::Guid& id) { m_fileGroupId = id; }

    // Runs the steps from `step` on; a failed step stops the run, counts an attempt and is
    // logged. Nothing received leaves it as an exception.
    void execute() override;

    // Status 1 with the percentage sent; nothing while the total is unknown (0).
    static void report_upload_progress(const std::string& resourceId, uint64_t total,
                                       uint64_t sent);

    bool check_group();
    bool upload();
    bool add_resource();

    int attempts() const { return m_attempts; }
    int step() const { return m_step; }
    const VLCore::Guid& file_id() const { return m_fileId; }
    const std::string& file_name() const { return m_fileName; }

private:
    int m_attempts = 0;
    VLCore::Guid m_resourceId;
    VLCore::Guid m_fileId;
    VLCore::Guid m_fileGroupId;
    std::string m_md5;
    std::string m_localPath;
    std::string m_fileName;
    int m_mode;
    mardusk::whiteboard::networking::transfer_client m_client;
    int m_step = kCheckGroup;
};

}  // namespace velorin::mission
