#pragma once

#include <memory>
#include <string>

namespace velorin::conference::media {

class external_video_render_factory;
class media_event_handler;
class media_parameters;
class video_device_manager;

struct engine_context {
    media_event_handler* handler = nullptr;
    std::string appId;
};

// A video shown or sent: the view text names the renderer the engine asks for (see
// external_video_render_factory); uid 0 is the local video.
struct video_canvas {
    const std::string* view = nullptr;
    int renderMode = 1;
    unsigned uid = 0;
};

// The real-time audio and video engine of one conference.
class media_engine {
public:
    virtual ~media_engine() = default;

    virtual int initialize(const engine_context& context) = 0;
    virtual void registerEventHandler(media_event_handler* handler) = 0;
    // Null when the interface is not available.
    virtual std::shared_ptr<media_parameters> queryParameters() = 0;
    virtual std::shared_ptr<video_device_manager> queryDeviceManager() = 0;
    virtual bool registerVideoRenderFactory(external_video_render_factory* factory) = 0;
    virtual std::string getVersion(int* build) = 0;

    virtual int joinChannel(const std::string& key, const std::string& channel, const char* info,
                            unsigned uid) = 0;
    virtual int leaveChannel() = 0;
    virtual int setChannelProfile(int profile) = 0;
    virtual int setClientRole(int role) = 0;
    virtual int enableVideo() = 0;

    virtual int setupLocalVideo(const video_canvas& canvas) = 0;
    virtual int setupRemoteVideo(const video_canvas& canvas) = 0;
    virtual int setVideoProfile(int profile, bool swapWidthAndHeight) = 0;
    virtual int startPreview() = 0;
    virtual int stopPreview() = 0;
    // Window handle 0: the whole screen. No rectangle: the whole window.
    virtual int startScreenCapture(long windowHandle, int frequency, const void* rect,
                                   int bitrate) = 0;
    virtual int stopScreenCapture() = 0;
};

}  // namespace velorin::conference::media
