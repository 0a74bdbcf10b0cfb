#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace velorin::conference::media {

// A decoded I420 picture in the engine's own buffers, valid during the delivery only.
struct video_frame {
    const uint8_t* planes[3] = {nullptr, nullptr, nullptr};
    int strides[3] = {0, 0, 0};
    int width = 0;
    int height = 0;
};

// Where the engine delivers the pictures of one canvas.
class external_video_renderer {
public:
    virtual ~external_video_renderer() = default;

    virtual void release() = 0;
    virtual int initialize() = 0;
    virtual int deliverFrame(const video_frame& frame, int rotation, bool mirrored) = 0;
};

// What the engine passes when it asks for a renderer: the view text the canvas was set up with.
struct render_context {
    const std::string* view = nullptr;
};

// The engine asks it for a renderer whenever a canvas starts showing video.
class external_video_render_factory {
public:
    virtual ~external_video_render_factory() = default;

    virtual std::shared_ptr<external_video_renderer> createRenderer(
        const render_context& context) = 0;
};

}  // namespace velorin::conference::media
