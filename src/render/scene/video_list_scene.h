#pragma once

#include "render/scene/base_scene.h"

#include <memory>
#include <string>

namespace VLRender::View {
class AvatarVideoView;
class VideoListView;
}  // namespace VLRender::View

namespace VLRender::Scene {

// The conference screen's one scene: the list of participant videos over the camera's viewport.
// Takes no input.
class VideoListScene : public BaseScene {
public:
    VideoListScene() : BaseScene(kPageScene) {}

    // Makes the list view over (0, 0, camera width, camera height).
    bool initialize() override;
    void render(const Transform& parent) override;
    void clear() override {}
    std::shared_ptr<View::BaseView> hitTest(const VLCore::Point&, int, int) override {
        return nullptr;
    }
    std::shared_ptr<View::BaseView> getRootView() override;

    // Any thread.
    void addVideo(const std::string& userId, int width, int height);
    std::shared_ptr<View::AvatarVideoView> findVideo(const std::string& userId) const;
    void removeVideo(const std::string& userId);
    std::shared_ptr<View::VideoListView> getVideoListView() const { return m_listView; }

private:
    std::shared_ptr<View::VideoListView> m_listView;
};

}  // namespace VLRender::Scene
