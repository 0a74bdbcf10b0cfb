#pragma once

#include "render/view/widget_view.h"

#include <string>

namespace VLCore {
class VideoHub;
namespace DataModel {
class LiveVideoWidget;
}
}  // namespace VLCore

namespace VLRender {

class VideoElement;

namespace Media {
class VideoSource;
}

namespace View {

// The view of a live-video widget: its source is registered with the board's video hub under
// the widget's id text, whoever decodes the stream pushes pictures there (from any thread), and
// the view shows the newest one over its green background. Nothing of its own is drawn before
// the first picture. Pinches scale and move it.
class VideoView : public WidgetView {
public:
    explicit VideoView(std::shared_ptr<Context> context);
    // Leaves the hub it joined first and closes the source, so pictures arriving meanwhile go
    // nowhere. It reaches no board: it may go while its board is being destroyed.
    ~VideoView() override;
    // Removed, it takes no more pictures: the stream's next ones find no view on the board until
    // a new one is bound.
    void remove() override;

    bool bindWidget(std::shared_ptr<VLCore::DataModel::BaseWidget> widget) override;
    std::shared_ptr<VLCore::DataModel::BaseWidget> getWidget() const override;
    int getWidgetKind() const override { return kWidgetVideo; }
    // Two fingers pinch: handed to the scale detector.
    void onManipulation(Gesture::ManipulationInfo& info) override;
    void setBounds(const VLCore::Rect& bounds) override;
    // The layer (background and picture) only once there is a picture; the annotation always.
    void draw(const Transform& world) override;

    std::shared_ptr<Media::VideoSource> getVideoSource() const { return m_source; }
    const std::string& getVideoId() const { return m_videoId; }

private:
    std::shared_ptr<Media::VideoSource> m_source;
    std::shared_ptr<VideoElement> m_videoElement;
    std::string m_videoId;
    // The hub the source joined: the board's, which outlives it or is already gone.
    std::weak_ptr<VLCore::VideoHub> m_hub;
    std::shared_ptr<VLCore::DataModel::LiveVideoWidget> m_widget;
};

}  // namespace View
}  // namespace VLRender
