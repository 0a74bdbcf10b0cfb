#pragma once

#include "render/view/base_view.h"

#include <memory>
#include <string>

namespace VLRender {

class VideoElement;

namespace Media {
class VideoSource;
}

namespace View {

// One participant of the video conference: the pictures the conference pushes into its video
// source, drawn over the view's bounds (the video size). Takes no input.
class AvatarVideoView : public BaseView {
public:
    AvatarVideoView(std::string userId, int width, int height, std::shared_ptr<Context> context);

    // Shows the newest picture; without one nothing is drawn.
    void draw(const Transform& world) override;

    const std::string& getUserId() const { return m_userId; }
    // Any thread: the conference pushes decoded pictures into it.
    std::shared_ptr<Media::VideoSource> getVideoSource() const { return m_source; }
    // Makes the source's two frames of that size.
    void setVideoSize(int width, int height);
    // Settles the source's frames; nothing is drawn until the next picture.
    void releaseVideoFrames();
    // The list's layout, assigned every frame: no render request.
    void setLayoutTransform(const VLCore::Matrix4& matrix) { setLocalMatrix(matrix); }

private:
    std::string m_userId;
    int m_width;
    int m_height;
    std::shared_ptr<Media::VideoSource> m_source;
    std::shared_ptr<VideoElement> m_video;
};

}  // namespace View
}  // namespace VLRender
