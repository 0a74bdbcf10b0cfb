#pragma once

#include "mission/base_mission.h"

#include <memory>

namespace VLRender::Media {
class Frame;
}

namespace velorin::mission {

// Uploads or releases a frame's GL textures on the GL thread; keeps the frame alive until the
// mission is destroyed.
class frame_resource_mission : public base_mission {
public:
    static constexpr int kPrepare = 0;
    static constexpr int kRelease = 1;

    explicit frame_resource_mission(int kind) : m_kind(kind) {}
    ~frame_resource_mission() override;

    void execute() override;

    void set_target(std::shared_ptr<VLRender::Media::Frame> frame) { m_frame = std::move(frame); }
    int get_kind() const { return m_kind; }

private:
    const int m_kind;
    std::shared_ptr<VLRender::Media::Frame> m_frame;
};

}  // namespace velorin::mission
