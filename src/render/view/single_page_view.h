#pragma once

#include "render/color.h"
#include "render/view/base_view.h"

#include <string>

namespace VLCore::DataModel {
class BaseWidget;
class Page;
}  // namespace VLCore::DataModel

namespace VLRender::View {

class HandleContainerView;
class VideoContainerView;

// The view of one board page: its background, its ink (the markable view, at the back) and the
// views of its widgets in front. The page scene makes one per page shown and slides it in and
// out when pages turn.
class SinglePageView : public BaseView {
public:
    explicit SinglePageView(std::shared_ptr<Context> context);
    ~SinglePageView() override;

    std::shared_ptr<MarkableView> getMarkableView() const override { return m_markableView; }
    // The page's background is drawn by its markable view, below the ink and cached with it;
    // the view's own layer holds nothing else.
    void draw(const Transform& world) override;
    // Turns the board's page: next for a forward swipe, previous for a backward one.
    void onPageSwipe(Gesture::PageSwipeGesture& gesture) override;

    void setVideoContainerView(std::shared_ptr<VideoContainerView> container) {
        m_videoContainer = std::move(container);
    }
    std::shared_ptr<VideoContainerView> getVideoContainerView() const { return m_videoContainer; }
    // The scene's selection handles, shared by every page view of the scene.
    void setHandleContainerView(std::shared_ptr<HandleContainerView> container) {
        m_handleContainer = std::move(container);
    }
    std::shared_ptr<HandleContainerView> getHandleContainerView() const {
        return m_handleContainer;
    }
    int getPageNumber() const { return m_pageNumber; }
    const Color& getBackgroundColour() const { return m_backgroundColour; }

    // Takes the page's id, bounds, background and ink, makes its widgets' views and lets touch
    // through; always true.
    bool bindPage(const std::shared_ptr<VLCore::DataModel::Page>& page);
    void addWidgetView(const std::shared_ptr<VLCore::DataModel::BaseWidget>& widget);
    // Marks the widget's view removed (and unselected); the answer is whether the current page
    // had the widget.
    bool removeWidgetView(const VLCore::Guid& widgetId);
    // Every stroke and every widget view of the page go, with their selection; live videos stay.
    void clear();
    // The page's and its widgets' strokes the board knows were erased go (see MarkableView).
    void dropErasedStrokes();
    // The widget views of the page and the live videos show or hide their selection handles;
    // switched off, a selected one loses its selection.
    void setWidgetHandlesEnabled(bool enabled);

    // The board style's text has the form "0xAARRGGBB", which the colour reader does not take:
    // it is read here as the same four components, so that such a page shows its colour and not
    // the view's initial black.
    static Color parseBackground(const std::string& text, const Color& fallback);

private:
    // A view leaving the page takes its handles with it.
    void unselect(const std::shared_ptr<BaseView>& view);

    std::shared_ptr<MarkableView> m_markableView;
    // The markable view draws the background.
    bool m_backgroundUnderInk = false;
    int m_pageNumber = 0;
    Color m_backgroundColour;
    std::shared_ptr<VideoContainerView> m_videoContainer;
    std::shared_ptr<HandleContainerView> m_handleContainer;
};

}  // namespace VLRender::View
