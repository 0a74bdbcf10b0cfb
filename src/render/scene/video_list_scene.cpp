/*
 * Passes adding, finding, removing and drawing of participant videos on to one list view. That
 * view is made in initialize, so initialize has to finish before other threads call in; until then
 * videos added are dropped and lookups answer null.
 */
#include "render/scene/video_list_scene.h"

#include "render/view/avatar_video_view.h"
#include "render/view/video_list_view.h"

namespace VLRender::Scene {

bool VideoListScene::initialize() {
    // The bounds come from the camera's size at this moment; no other method here sets them again.
    m_listView = std::make_shared<View::VideoListView>(getContext());
    m_listView->setBounds(VLCore::Rect(0.0f, 0.0f, static_cast<float>(m_camera.getWidth()),
                                       static_cast<float>(m_camera.getHeight())));
    return true;
}

void VideoListScene::render(const Transform& parent) {
    if (m_listView) m_listView->render(parent);
}

std::shared_ptr<View::BaseView> VideoListScene::getRootView() {
    return m_listView;
}

void VideoListScene::addVideo(const std::string& userId, int width, int height) {
    if (m_listView) m_listView->addAvatarVideoView(userId, width, height);
}

std::shared_ptr<View::AvatarVideoView> VideoListScene::findVideo(const std::string& userId) const {
    return m_listView ? m_listView->findAvatarVideoView(userId) : nullptr;
}

void VideoListScene::removeVideo(const std::string& userId) {
    if (m_listView) m_listView->removeAvatarVideoView(userId);
}

}  // namespace VLRender::Scene
