#pragma once

#include <cstdint>
#include <string>

namespace VLIO {

// The facade of live video on the board: opening and closing a participant's live-video widget
// and feeding it pictures.
class VelorinVideoInterface {
public:
    // Live video opened from a camera fits within this size, keeping its aspect ratio.
    static constexpr int kMaxLiveWidth = 1280;
    static constexpr int kMaxLiveHeight = 720;
    // Video widgets never start above this line, which the meeting window's tool bar covers.
    static constexpr int kVideoTop = 80;

    static VelorinVideoInterface& instance();
    virtual ~VelorinVideoInterface() = default;

    // Queues the opening of the stream's widget, at (0, kVideoTop) in the stream's size fitted
    // within kMaxLiveWidth x kMaxLiveHeight; x and y are not used.
    static void startLiveVideo(std::string streamName, int x, int y, int width, int height);
    static void stopLiveVideo(std::string streamName);
    // The same for a remote participant's video, on this board only: its sharer announces its
    // own widget, which a board may lack (it came after the announcement, or its page was
    // replaced since). Any thread.
    static void showRemoteVideo(std::string streamName, int width, int height);
    static void hideRemoteVideo(std::string streamName);
    // A live-video widget whose identifier is the stream name text, showing the source of
    // widgetId's text; placed no higher than kVideoTop.
    static void insertVideoWidget(const char* widgetId, const char* streamName, int sourceWidth,
                                  int sourceHeight, int x, int y, int width, int height);
    // The video view of the widget whose identifier the text gives; nothing about it changes.
    static void updateVideoView(const char* viewId, int first, int second, int third, int fourth,
                                int fifth);
    // An I420 picture (default strides) for the stream's video source, through the board's
    // video hub; any thread may call it.
    static void pushVideoFrame(const char* streamName, const uint8_t* yPlane, const uint8_t* uPlane,
                               const uint8_t* vPlane, int width, int height, int rotation,
                               bool mirror);
};

}  // namespace VLIO
