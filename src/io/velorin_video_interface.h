#pragma once

#include <string>

namespace VLIO {

// The facade of live video on the board: opening and closing a participant's live-video widget.
class VelorinVideoInterface {
public:
    // Live video opened from a camera fits within this size, keeping its aspect ratio.
    static constexpr int kMaxLiveWidth = 1280;
    static constexpr int kMaxLiveHeight = 720;
    // Video widgets never start above this line, which the meeting window's tool bar covers.
    static constexpr int kVideoTop = 80;

    virtual ~VelorinVideoInterface() = default;

    // Queues the opening of the stream's widget, at (0, kVideoTop) in the stream's size fitted
    // within kMaxLiveWidth x kMaxLiveHeight; x and y are not used.
    static void startLiveVideo(std::string streamName, int x, int y, int width, int height);
    static void stopLiveVideo(std::string streamName);
    // A live-video widget whose identifier is the stream name text, showing the source of
    // widgetId's text; placed no higher than kVideoTop.
    static void insertVideoWidget(const char* widgetId, const char* streamName, int sourceWidth,
                                  int sourceHeight, int x, int y, int width, int height);
};

}  // namespace VLIO
