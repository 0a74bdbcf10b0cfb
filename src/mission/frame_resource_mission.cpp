/*
 * Prepares or releases the target frame according to the mission's kind; without a frame, or with
 * another kind, it does nothing.
 */
#include "mission/frame_resource_mission.h"

#include "render/media/frame.h"

namespace velorin::mission {

frame_resource_mission::~frame_resource_mission() = default;

void frame_resource_mission::execute() {
    if (!m_frame) return;
    if (m_kind == kPrepare)
        m_frame->prepare();
    else if (m_kind == kRelease)
        m_frame->release();
}

}  // namespace velorin::mission
