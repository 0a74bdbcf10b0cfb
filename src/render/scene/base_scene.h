#pragma once

#include "render/camera.h"
#include "render/transform.h"

#include <memory>
#include <mutex>
#include <utility>

namespace VLCore {
class Guid;
class Point;
}  // namespace VLCore

namespace VLRender {

class Context;

namespace View {
class BaseView;
class SceneZoomView;
}  // namespace View

namespace Scene {

// What a screen draws in one frame and asks for the view under a point: a camera fitted to the
// board, the mapping of canvas points into scene coordinates, and a lock held for the whole of
// a render.
class BaseScene {
public:
    enum Type { kPageScene = 0, kWidgetScene = 1, kZoomScene = 2 };

    virtual ~BaseScene() = default;

    virtual bool initialize() = 0;
    virtual void render(const Transform& parent) = 0;
    virtual void clear() = 0;
    // The screen stops showing the scene; only the widget scene has something to hand back.
    virtual void dismiss() {}
    virtual std::shared_ptr<View::BaseView> hitTest(const VLCore::Point& point, int gestureKind,
                                                    int editMode) = 0;
    virtual std::shared_ptr<View::BaseView> getRootView() = 0;
    virtual void layout() {}
    // Canvas units (0..1 from the top left) to scene coordinates, in place, through the inverse
    // of the camera's projection.
    virtual void mapFromScreen(VLCore::Point& point) const;

    int getSceneType() const { return m_sceneType; }
    Camera& getCamera() { return m_camera; }
    void setContext(std::shared_ptr<Context> context) { m_context = std::move(context); }
    std::shared_ptr<Context> getContext() const { return m_context; }
    Transform& getZoomTransform() { return m_zoomTransform; }
    std::pair<int, int> getBoardSize() const;

    // The zoom rectangle over the scene while the board drives an assistant screen; empty
    // otherwise. GUI thread only.
    std::shared_ptr<View::SceneZoomView> getZoomView() const { return m_zoomView; }
    // Only with an assistant screen and no zoom view yet: a zoom view over the whole board.
    void showZoomView();
    // Marks the zoom view removed (the scene drops it at its next render) and resets the zoom
    // transform.
    void hideZoomView();

protected:
    explicit BaseScene(int sceneType) : m_sceneType(sceneType) {}

    // Draws the zoom view with the parent transform and drops it once it is marked removed;
    // with the scene mutex held.
    void renderZoomView(const Transform& parent);

    Camera m_camera;
    int m_sceneType;
    Transform m_zoomTransform;
    std::shared_ptr<View::SceneZoomView> m_zoomView;
    std::shared_ptr<Context> m_context;
    std::mutex m_sceneMutex;
};

}  // namespace Scene
}  // namespace VLRender
