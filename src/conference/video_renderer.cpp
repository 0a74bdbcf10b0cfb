/*
 * Describes each decoded I420 picture in the render module's frame type and pushes it to the
 * conference renderer under the view text fixed at construction. When the push is refused, the
 * unplaced callback, if there is one, hears of it within the same call.
 */
#include "conference/video_renderer.h"

#include "conference/conference_renderer.h"
#include "render/media/frame_data.h"

namespace velorin::conference {

VideoRenderer::VideoRenderer(std::shared_ptr<conference_renderer> renderer, std::string view,
                             unplaced_callback unplaced)
    : m_renderer(std::move(renderer)), m_view(std::move(view)), m_unplaced(std::move(unplaced)) {}

int VideoRenderer::deliverFrame(const media::video_frame& frame, int rotation, bool) {
    // Without a renderer the picture is dropped and `unplaced` is not told; the engine gets 0 as
    // on the other paths.
    if (!m_renderer) return 0;
    VLRender::Media::FrameData data;
    data.yPlane = frame.planes[0];
    data.uPlane = frame.planes[1];
    data.vPlane = frame.planes[2];
    data.width = frame.width;
    data.height = frame.height;
    // Rows may be padded beyond the visible width, so the strides must travel with the planes.
    data.yStride = frame.strides[0];
    data.uStride = frame.strides[1];
    data.vStride = frame.strides[2];
    data.format = VLRender::Media::FrameData::kI420;
    data.rotation = rotation;
    // The board shows the picture as sent; a preview's mirroring is the engine's own affair.
    data.mirror = false;
    if (!m_renderer->push_frame(m_view, data) && m_unplaced)
        m_unplaced(m_view, frame.width, frame.height);
    return 0;
}

}  // namespace velorin::conference
