#pragma once

#include "mission/base_mission.h"

#include <functional>
#include <memory>

namespace VLRender::GL::Model {
class BaseDrawingModel;
}

namespace velorin::mission {

// Work on a drawing model's GPU buffers, run by the GL render service on the GL thread. The
// mission keeps its target alive until it has run.
class graphic_resource_mission : public base_mission {
public:
    static constexpr int kCreateBuffers = 0;
    static constexpr int kReleaseBuffers = 2;
    static constexpr int kRunFunction = 3;

    explicit graphic_resource_mission(int kind) : m_kind(kind) {}
    ~graphic_resource_mission() override;

    void execute() override;

    void set_target(std::shared_ptr<VLRender::GL::Model::BaseDrawingModel> target);
    void set_function(std::function<void()> function) { m_function = std::move(function); }
    int get_kind() const { return m_kind; }

private:
    const int m_kind;
    std::shared_ptr<VLRender::GL::Model::BaseDrawingModel> m_target;
    std::function<void()> m_function;
};

}  // namespace velorin::mission
