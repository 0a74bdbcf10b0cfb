#pragma once

#include "core/clock.h"
#include "render/scene/base_scene.h"

#include <list>

namespace VLCore {
class Guid;
namespace DataModel {
class Page;
}
}  // namespace VLCore

namespace VLRender {

namespace View {
class HandleContainerView;
class SinglePageView;
class VideoContainerView;
}  // namespace View

namespace Scene {

// The scene of the board's current page: the view of the page shown (and, while a page turn
// slides, the one leaving) under the live videos of the page.
class PageScene : public BaseScene {
public:
    // Lays itself out at once: the board's main screen must exist.
    PageScene();
    ~PageScene() override;

    // Makes the video container and the handle container over the whole board; always true.
    bool initialize() override;
    // Page views in list order, then the video container and the handles; views whose exit
    // slide ended go.
    // The zoom view comes last, without the zoom transform.
    void render(const Transform& parent) override;
    // Nothing is drawn or selected any more; the current page view is still answered.
    void clear() override;
    std::shared_ptr<View::BaseView> hitTest(const VLCore::Point& point, int gestureKind,
                                            int editMode) override;
    std::shared_ptr<View::BaseView> getRootView() override;
    // Fits the camera to the board's main screen.
    void layout() override;

    // Shows the page: the first one at once, later ones slide in from the right over a lower
    // page number, from the left behind the current page otherwise; a page still sliding out
    // goes at once. The page shown (the same id) is shown anew in place, without a slide of its
    // own. False when the view cannot bind the page.
    bool setPage(const std::shared_ptr<VLCore::DataModel::Page>& page);
    // The whole board for a screen of that size, extended to the screen's aspect; an empty
    // screen leaves the camera as it is.
    void fitToScreen(int screenWidth, int screenHeight);

    std::shared_ptr<View::SinglePageView> getPageView() const;
    std::shared_ptr<View::VideoContainerView> getVideoContainerView() const {
        return m_videoContainer;
    }
    std::shared_ptr<View::HandleContainerView> getHandleContainerView() const {
        return m_handleContainer;
    }
    std::shared_ptr<View::BaseView> findViewById(const VLCore::Guid& id);
    bool removeWidgetView(const VLCore::Guid& id);
    // The clock of the page-turn slides of the views made from now on.
    void setAnimationClock(VLCore::TickClock clock) { m_animationClock = std::move(clock); }
    size_t pageViewCount();

private:
    void dropSelection();
    // With the scene mutex held.
    void turnTo(const std::shared_ptr<View::SinglePageView>& current,
                const std::shared_ptr<View::SinglePageView>& view);
    void replaceView(const std::shared_ptr<View::SinglePageView>& current,
                     const std::shared_ptr<View::SinglePageView>& view);

    std::shared_ptr<View::SinglePageView> m_currentPageView;
    std::list<std::shared_ptr<View::SinglePageView>> m_pageViews;
    std::shared_ptr<View::VideoContainerView> m_videoContainer;
    std::shared_ptr<View::HandleContainerView> m_handleContainer;
    std::mutex m_lookupMutex;
    mutable std::mutex m_currentMutex;
    VLCore::TickClock m_animationClock = VLCore::nowTicks;
};

}  // namespace Scene
}  // namespace VLRender
