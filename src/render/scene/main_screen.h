#pragma once

#include "render/scene/base_screen.h"
#include "render/scene/frame_counter.h"

#include <memory>
#include <mutex>

namespace VLCore::DataModel {
class Page;
}

namespace VLRender {

namespace Scene {
class PageScene;
class WidgetScene;
}  // namespace Scene
namespace View {
class LoadingView;
class WidgetContainerView;
class WidgetView;
}  // namespace View

// The screen that shows the board's current page through its page scene, or one widget alone
// through a widget scene in its place.
class MainScreen : public BaseScreen {
public:
    // Render parameter 0: 1 for the board's own screens (mode 0), 0 for any other mode.
    static constexpr int kBoardScreenParameter = 0;

    MainScreen(int mode, std::string name);

    // Draws the current scene; in on-demand render mode only what the frame-skip rule lets
    // through. Until the first page has come, the loading view over the board.
    bool render() override;
    // Stores the size and starts the frame-skip rule afresh; the scenes fit their cameras in
    // layout.
    bool resize(int width, int height) override;
    // Counts the frames drawn since the last resize, a second at a time.
    const FrameCounter& getFrameCounter() const { return m_frameCounter; }
    // Clears and drops the widget scene and the page scene.
    bool release() override;
    std::shared_ptr<Scene::BaseScene> getCurrentScene() override;
    void layout() override;
    std::shared_ptr<View::BaseView> findViewById(const VLCore::Guid& id) override;
    void bringViewToFront(std::shared_ptr<View::BaseView> view, bool select) override;

    // Shows the page (the page scene is made with the first one) and starts input afresh; from
    // then on the board lets input through.
    bool setPage(std::shared_ptr<VLCore::DataModel::Page> page);
    // Read by the board's executor thread as well.
    std::shared_ptr<Scene::PageScene> getPageScene() const;

    // Shows the widget alone in a widget scene, which becomes the current scene; the widget of an
    // open one is given back to its page first, without telling the application.
    void openWidgetScene(std::shared_ptr<View::WidgetView> widgetView);
    // The widget glides back into its page, the application is told, the page scene is current
    // again. Nothing happens when no widget is shown alone.
    void closeWidgetScene();
    // Read by the board's executor thread as well.
    std::shared_ptr<Scene::WidgetScene> getWidgetScene() const;
    // Empty unless a widget scene is open.
    std::shared_ptr<View::WidgetView> getStandaloneWidgetView() const;
    // The container of the widget scene while it shows the widget of that id, else empty. Read
    // by the board's executor thread as well.
    std::shared_ptr<View::WidgetContainerView> getStandaloneContainer(
        const VLCore::Guid& widgetId) const;
    // A tap on a widget of a menu screen: the widget view's menu button.
    void openWidgetMenu(const VLCore::Guid& id);

    // The current scene shows its zoom view (only while the board has an assistant screen).
    void enterZoomMode();
    // The current scene hides its zoom view; the scenes lay out again.
    void exitZoomMode();
    bool isZoomMode() const { return m_zoomMode; }
    bool isZoomViewShown() const;

    // Shows or hides the selection handles of every widget view of the shown page and its live
    // videos; the views the page gets later take the board's flag.
    void setWidgetHandlesEnabled(bool enabled);

    // Drawing models flip their projection vertically while the screen is mirrored; hit testing
    // is not flipped.
    bool isMirrored() const { return m_mirrored; }
    void setMirrored(bool mirrored) { m_mirrored = mirrored; }

private:
    // The board is waiting for its page: the loading view over it, fitted as the page will be.
    void renderLoading(const Transform& root);
    // Out of standalone mode, under the parent it had before, the scene's selection dropped.
    void giveBackStandaloneView(Scene::WidgetScene& scene);

    // Puts `scene` in `slot` under the lock and returns the scene it replaced, to be released
    // after the lock: its views may ask for scenes.
    template <typename SceneType>
    std::shared_ptr<SceneType> exchangeScene(std::shared_ptr<SceneType>& slot,
                                             std::shared_ptr<SceneType> scene);

    // Both scenes are replaced on the GUI thread while the executor thread reads them; the lock
    // is held for a copy or a store only. One lock for both, so that the current scene, asked
    // for by every input sample, costs one.
    mutable std::mutex m_scenesLock;
    std::shared_ptr<Scene::PageScene> m_pageScene;
    std::shared_ptr<Scene::WidgetScene> m_widgetScene;
    // The parent the standalone view had in the page, given back when the scene closes.
    View::BaseView* m_standaloneParent = nullptr;
    bool m_zoomMode = false;
    bool m_mirrored = false;
    // Render thread only; dropped with the first page.
    std::shared_ptr<View::LoadingView> m_loadingView;
    Camera m_loadingCamera;
    FrameCounter m_frameCounter;
};

}  // namespace VLRender
