/*
 * Keeps a locked map from id text to video view in step with the container's subviews. A new view
 * enters both under one lock; a leaving one is erased from the map first and marked removed after
 * the lock is released. The mutex is not recursive, so a method holding it must not call another
 * one that locks.
 */
#include "render/view/video_container_view.h"

#include "render/view/widget_view.h"

namespace VLRender::View {

VideoContainerView::VideoContainerView(std::shared_ptr<Context> context)
    : BaseView(std::move(context)) {
    m_touchEnabled = true;
}

bool VideoContainerView::hasVideoView(const std::string& idText) const {
    std::lock_guard<std::mutex> guard(m_registryMutex);
    return m_videoViews.count(idText) > 0;
}

void VideoContainerView::addVideoView(const std::shared_ptr<BaseView>& videoView) {
    std::lock_guard<std::mutex> guard(m_registryMutex);
    if (m_videoViews.emplace(videoView->getId().str(), videoView).second) addSubview(videoView);
    invalidate(true);
}

void VideoContainerView::removeVideoView(const std::shared_ptr<BaseView>& videoView) {
    {
        std::lock_guard<std::mutex> guard(m_registryMutex);
        m_videoViews.erase(videoView->getId().str());
    }
    videoView->remove();
    invalidate(true);
}

void VideoContainerView::removeVideoViewById(const std::string& idText) {
    std::shared_ptr<BaseView> found;
    {
        std::lock_guard<std::mutex> guard(m_registryMutex);
        const auto it = m_videoViews.find(idText);
        if (it != m_videoViews.end()) found = it->second;
    }
    // removeVideoView locks the registry itself, so the search has to close its scope first; the
    // shared pointer keeps the view alive in between.
    if (found) removeVideoView(found);
}

void VideoContainerView::setWidgetHandlesEnabled(bool enabled) {
    std::lock_guard<std::mutex> guard(m_registryMutex);
    // Entries that are not WidgetViews are passed over.
    for (const auto& entry : m_videoViews)
        if (const auto video = std::dynamic_pointer_cast<WidgetView>(entry.second))
            video->setHandlesEnabled(enabled);
}

}  // namespace VLRender::View
