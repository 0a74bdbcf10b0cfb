#pragma once

#include "render/scene/base_screen.h"

#include <memory>

namespace VLCore::DataModel {
class Page;
}

namespace VLRender {

namespace Scene {
class PageScene;
}
namespace View {
class WidgetView;
}

// The screen that shows the board's current page through its page scene.
class MainScreen : public BaseScreen {
public:
    // Render parameter 0: 1 for the board's own screens (mode 0), 0 for any other mode.
    static constexpr int kBoardScreenParameter = 0;

    MainScreen(int mode, std::string name);

    // Draws the page scene; in on-demand render mode only what the frame-skip rule lets
    // through. False, after clearing, before the first page.
    bool render() override;
    // Stores the size and starts the frame-skip rule afresh; the scenes fit their cameras in
    // layout.
    bool resize(int width, int height) override;
    // Clears and drops the page scene.
    bool release() override;
    std::shared_ptr<Scene::BaseScene> getCurrentScene() override;
    void layout() override;
    std::shared_ptr<View::BaseView> findViewById(const VLCore::Guid& id) override;
    void bringViewToFront(std::shared_ptr<View::BaseView> view, bool select) override;

    // Shows the page (the page scene is made with the first one) and starts input afresh; from
    // then on the board lets input through.
    bool setPage(std::shared_ptr<VLCore::DataModel::Page> page);
    std::shared_ptr<Scene::PageScene> getPageScene() const { return m_pageScene; }

    // The widget shown alone in place of the page. The widget scene that frames it is not built
    // yet: the screen keeps the view, and the page scene goes on drawing.
    void openWidgetScene(std::shared_ptr<View::WidgetView> widgetView);
    // Nothing happens when no widget is shown alone.
    void closeWidgetScene();
    std::shared_ptr<View::WidgetView> getStandaloneWidgetView() const { return m_standaloneView; }
    // A tap on a widget of a menu screen: the widget view's menu button.
    void openWidgetMenu(const VLCore::Guid& id);

    // The current scene shows its zoom view (only while the board has an assistant screen).
    void enterZoomMode();
    // The current scene hides its zoom view; the scenes lay out again.
    void exitZoomMode();
    bool isZoomMode() const { return m_zoomMode; }
    bool isZoomViewShown() const;

    // Drawing models flip their projection vertically while the screen is mirrored; hit testing
    // is not flipped.
    bool isMirrored() const { return m_mirrored; }
    void setMirrored(bool mirrored) { m_mirrored = mirrored; }

private:
    std::shared_ptr<Scene::PageScene> m_pageScene;
    std::shared_ptr<View::WidgetView> m_standaloneView;
    bool m_zoomMode = false;
    bool m_mirrored = false;
};

}  // namespace VLRender
