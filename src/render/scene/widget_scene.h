#pragma once

#include "render/scene/base_scene.h"

#include <memory>

namespace VLRender {

namespace View {
class HandleContainerView;
class WidgetContainerView;
class WidgetView;
}  // namespace View

namespace Scene {

// The scene that shows one widget alone in place of the page: its widget container fills a
// camera that lies inside the board with the screen's aspect. It borrows the page's handle
// container, so that the text blocks lying on the widget can be selected and edited.
class WidgetScene : public BaseScene {
public:
    // Lays itself out at once (no container yet).
    WidgetScene();
    ~WidgetScene() override;

    // Makes the container over the whole camera; always true.
    bool initialize() override;
    // The container, the handles, then the zoom view; none with the zoom transform.
    void render(const Transform& parent) override;
    // Nothing: the container lives as long as the scene.
    void clear() override {}
    // Gives the widget view back to its page and tells the application the single view ended.
    void dismiss() override;
    // The widget view's place, margin and annotations as on its page, gliding there.
    void giveBackWidgetView();
    // The handles first (a hit beside the handle buttons closes the page's pop-up), then the
    // container.
    std::shared_ptr<View::BaseView> hitTest(const VLCore::Point& point, int gestureKind,
                                            int editMode) override;
    std::shared_ptr<View::BaseView> getRootView() override;
    // Fits the camera inside the board for the board's main screen, and the container to it.
    void layout() override;

    // The first view is shown (it glides to its fit); a later one only replaces it.
    void setWidgetView(std::shared_ptr<View::WidgetView> view);
    std::shared_ptr<View::WidgetView> getWidgetView() const;
    std::shared_ptr<View::WidgetContainerView> getContainerView() const { return m_containerView; }
    void setHandleContainer(std::shared_ptr<View::HandleContainerView> handles) {
        m_handleContainer = std::move(handles);
    }
    // Open, only text views can be selected; opening and closing drop the selection.
    void setWidgetSceneOpen(bool open);
    // The camera for a screen of that size; an empty screen leaves it as it is.
    void fitToScreen(int screenWidth, int screenHeight);

private:
    std::shared_ptr<View::WidgetContainerView> m_containerView;
    std::shared_ptr<View::HandleContainerView> m_handleContainer;
};

}  // namespace Scene
}  // namespace VLRender
