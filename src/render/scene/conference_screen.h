#pragma once

#include "render/scene/base_screen.h"

#include <memory>
#include <mutex>

namespace VLRender {

namespace Scene {
class VideoListScene;
}

// The video conference's own window: the main participant large, the others in a strip below.
// Every resize starts an empty participant list. The GUI thread renders and resizes while the
// conference's threads reach the scene to push pictures, so the scene pointer is guarded.
class ConferenceScreen : public BaseScreen {
public:
    ConferenceScreen(int mode, std::string name);

    // Every call draws; false without a render service.
    bool render() override;
    // A new scene with an empty list over the new size.
    bool resize(int width, int height) override;
    bool release() override { return true; }
    std::shared_ptr<Scene::BaseScene> getCurrentScene() override;

    // Empty before the first resize.
    std::shared_ptr<Scene::VideoListScene> getVideoListScene() const;

private:
    mutable std::mutex m_sceneMutex;
    std::shared_ptr<Scene::VideoListScene> m_scene;
};

}  // namespace VLRender
