#pragma once

#include "render/scene/base_screen.h"

#include <memory>

namespace VLRender {

namespace Scene {
class ZoomScene;
}

// The screen that shows, enlarged, the part of the main screen's scene under the zoom
// rectangle.
class AssistantScreen : public BaseScreen {
public:
    AssistantScreen(int mode, std::string name);

    // Draws the zoom scene; in continuous render mode only what the frame-skip rule lets
    // through. False, after clearing, without a zoom scene.
    bool render() override;
    // Stores the size and lets the next paint draw.
    bool resize(int width, int height) override;
    // Nothing is dropped: the zoom scene lives as long as the screen.
    bool release() override { return true; }
    std::shared_ptr<Scene::BaseScene> getCurrentScene() override;
    // The zoom scene's viewport: the board's width at the screen's aspect.
    void layout() override;

    // Over the main screen's current scene when there is one (else taken at the first frame).
    void createZoomScene();
    std::shared_ptr<Scene::ZoomScene> getZoomScene() const { return m_zoomScene; }

private:
    std::shared_ptr<Scene::ZoomScene> m_zoomScene;
};

}  // namespace VLRender
