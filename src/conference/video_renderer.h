#pragma once

#include "conference/media/external_video_renderer.h"

#include <functional>
#include <memory>
#include <string>

namespace velorin::conference {

class conference_renderer;

// The engine's renderer of one canvas: each decoded picture goes on to the conference renderer
// under the canvas's view text, on the engine's decoding thread. A picture that finds no widget
// on the board is told to `unplaced`.
class VideoRenderer : public media::external_video_renderer {
public:
    using unplaced_callback = std::function<void(const std::string& view, int width, int height)>;

    VideoRenderer(std::shared_ptr<conference_renderer> renderer, std::string view,
                  unplaced_callback unplaced = {});

    // The controller keeps its renderers for its whole life.
    void release() override {}
    int initialize() override { return 0; }
    int deliverFrame(const media::video_frame& frame, int rotation, bool mirrored) override;

    const std::string& view() const { return m_view; }

private:
    const std::shared_ptr<conference_renderer> m_renderer;
    const std::string m_view;
    const unplaced_callback m_unplaced;
};

}  // namespace velorin::conference
