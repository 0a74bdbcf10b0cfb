#pragma once

#include "render/scene/base_scene.h"

#include <memory>

namespace VLRender::Scene {

// The assistant screen's scene: the main screen's scene seen through its zoom rectangle,
// enlarged to fill the assistant screen. Input on the assistant screen reaches the source
// scene's views.
class ZoomScene : public BaseScene {
public:
    // The camera covers the board.
    ZoomScene();

    bool initialize() override { return true; }
    // Takes the main screen's current scene as its source on the first frame (drawing nothing
    // then); afterwards draws the source's root view through the zoom rectangle while the
    // source shows one.
    void render(const Transform& parent) override;
    void clear() override {}
    std::shared_ptr<View::BaseView> hitTest(const VLCore::Point& point, int gestureKind,
                                            int editMode) override;
    std::shared_ptr<View::BaseView> getRootView() override;
    void layout() override;
    // Through the inverse of the zoom (the camera's view matrix), then of the projection.
    void mapFromScreen(VLCore::Point& point) const override;

    void setSourceScene(std::shared_ptr<BaseScene> scene) { m_sourceScene = std::move(scene); }
    std::shared_ptr<BaseScene> getSourceScene() const { return m_sourceScene; }
    // The board width and the assistant screen's aspect, set by the screen's layout.
    void setViewportSize(int width, int height);
    const int* getViewportSize() const { return m_viewportSize; }

private:
    std::shared_ptr<BaseScene> m_sourceScene;
    int m_viewportSize[2] = {0, 0};
};

}  // namespace VLRender::Scene
