/*
 * Runs one of three jobs chosen by the mission's kind: creating a model's buffers, releasing them,
 * or calling a stored function. A job whose target or function was not set is skipped.
 */
#include "mission/graphic_resource_mission.h"

#include "render/gl/model/base_drawing_model.h"

namespace velorin::mission {

graphic_resource_mission::~graphic_resource_mission() = default;

void graphic_resource_mission::set_target(
    std::shared_ptr<VLRender::GL::Model::BaseDrawingModel> target) {
    m_target = std::move(target);
}

void graphic_resource_mission::execute() {
    switch (m_kind) {
        case kCreateBuffers:
            if (m_target) m_target->createBuffers();
            break;
        case kReleaseBuffers:
            if (m_target) m_target->releaseBuffers();
            break;
        // This kind ignores m_target; whatever the function needs must be captured in it.
        case kRunFunction:
            if (m_function) m_function();
            break;
        default:
            break;
    }
}

}  // namespace velorin::mission
