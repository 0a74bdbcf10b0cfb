/*
 * Turns the application's video calls into work for the channel board. Opening and closing a live
 * stream becomes a command queued on the board, while inserting a widget, updating a view and
 * pushing a picture call the board or its video hub directly. The local and remote variants share
 * postLive and differ just in the announced flag. Without a board every request is dropped, not
 * kept for later.
 */
#include "io/velorin_video_interface.h"

#include "core/command/live_command.h"
#include "core/hub/channel_board.h"
#include "core/hub/video_hub.h"
#include "core/rect.h"
#include "render/media/frame_data.h"

namespace VLIO {

VelorinVideoInterface& VelorinVideoInterface::instance() {
    static VelorinVideoInterface facade;
    return facade;
}

namespace {

// Builds the open or close command for the four live calls. Width and height count only for an
// open; a close carries no rectangle, so its callers pass 0.
void postLive(int type, std::string streamName, int width, int height, bool announced) {
    const auto board = VLCore::getChannelBoard();
    if (!board) return;
    auto command = VLCore::makeLiveCommand();
    command->setType(type);
    command->setStreamName(std::move(streamName));
    command->setAnnounced(announced);
    if (type == VLCore::Command::LiveCommand::kOpen) {
        using Facade = VelorinVideoInterface;
        // The longer side picks the limit, and a stream is never enlarged. A 1920x1080 stream gets
        // 1280/1920 and opens at 1280x720; a 1080x1920 one gets 720/1920 = 0.375 and opens at
        // 405x720; 640x480 keeps scale 1. The inner int casts cut fractions, so the widget has
        // whole pixel sizes.
        float scale = 1.0f;
        if (width > height && width > Facade::kMaxLiveWidth)
            scale = static_cast<float>(static_cast<double>(Facade::kMaxLiveWidth) / width);
        else if (height >= width && height > Facade::kMaxLiveHeight)
            scale = static_cast<float>(static_cast<double>(Facade::kMaxLiveHeight) / height);
        command->setRect(VLCore::Rect(0, Facade::kVideoTop,
                                      static_cast<float>(static_cast<int>(width * scale)),
                                      static_cast<float>(static_cast<int>(height * scale))));
    }
    board->postUICommand(std::move(command));
}

}  // namespace

void VelorinVideoInterface::startLiveVideo(std::string streamName, int, int, int width,
                                           int height) {
    postLive(VLCore::Command::LiveCommand::kOpen, std::move(streamName), width, height, true);
}

void VelorinVideoInterface::stopLiveVideo(std::string streamName) {
    postLive(VLCore::Command::LiveCommand::kClose, std::move(streamName), 0, 0, true);
}

void VelorinVideoInterface::showRemoteVideo(std::string streamName, int width, int height) {
    postLive(VLCore::Command::LiveCommand::kOpen, std::move(streamName), width, height, false);
}

void VelorinVideoInterface::hideRemoteVideo(std::string streamName) {
    postLive(VLCore::Command::LiveCommand::kClose, std::move(streamName), 0, 0, false);
}

// Takes effect during the call, not through the command queue. Only y is adjusted: 50 becomes 80,
// while 200 stays 200. Null texts are passed on as empty ones.
void VelorinVideoInterface::insertVideoWidget(const char* widgetId, const char* streamName,
                                              int sourceWidth, int sourceHeight, int x, int y,
                                              int width, int height) {
    const auto board = VLCore::getChannelBoard();
    if (!board) return;
    // The board takes the source name first and the identifier text second: the widget id goes
    // in as the source, the stream name as the identifier.
    board->insertVideoWidget(
        widgetId ? widgetId : "", streamName ? streamName : "", sourceWidth, sourceHeight,
        VLCore::Rect(static_cast<float>(x), static_cast<float>(y <= kVideoTop ? kVideoTop : y),
                     static_cast<float>(width), static_cast<float>(height)));
}

// A null identifier is dropped before a Guid is built from it; the five numbers go to the board
// unchanged.
void VelorinVideoInterface::updateVideoView(const char* viewId, int first, int second, int third,
                                            int fourth, int fifth) {
    const auto board = VLCore::getChannelBoard();
    if (!board || !viewId) return;
    board->updateVideoView(VLCore::Guid(viewId), first, second, third, fourth, fifth);
}

// The picture takes the caller's plane pointers and no pixels are copied here, so the planes must
// stay valid at least until the call returns. A picture without a stream name or a hub is dropped.
void VelorinVideoInterface::pushVideoFrame(const char* streamName, const uint8_t* yPlane,
                                           const uint8_t* uPlane, const uint8_t* vPlane, int width,
                                           int height, int rotation, bool mirror) {
    const auto board = VLCore::getChannelBoard();
    const auto hub = board ? board->getVideoHub() : nullptr;
    if (!hub || !streamName) return;
    VLRender::Media::FrameData picture;
    picture.format = VLRender::Media::FrameData::kI420;
    picture.yPlane = yPlane;
    picture.uPlane = uPlane;
    picture.vPlane = vPlane;
    picture.width = width;
    picture.height = height;
    picture.rotation = rotation;
    picture.mirror = mirror;
    hub->pushFrame(streamName, picture);
}

}  // namespace VLIO
