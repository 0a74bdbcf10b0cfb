#pragma once

#include "render/view/base_view.h"

#include <map>
#include <mutex>
#include <string>

namespace VLRender::View {

// The full-board view that holds the live-video views of every page of a scene, above the
// pages, with the registry from a live-video widget's id text to its view. Lock order: the
// registry before the subviews.
class VideoContainerView : public BaseView {
public:
    explicit VideoContainerView(std::shared_ptr<Context> context);

    bool hasVideoView(const std::string& idText) const;
    // Registers and shows the view unless its id is registered already.
    void addVideoView(const std::shared_ptr<BaseView>& videoView);
    // Takes the view out of the registry and marks it removed, registered or not.
    void removeVideoView(const std::shared_ptr<BaseView>& videoView);
    void removeVideoViewById(const std::string& idText);
    // Every registered video view shows or hides its selection handles.
    void setWidgetHandlesEnabled(bool enabled);

private:
    std::map<std::string, std::shared_ptr<BaseView>> m_videoViews;
    mutable std::mutex m_registryMutex;
};

}  // namespace VLRender::View
