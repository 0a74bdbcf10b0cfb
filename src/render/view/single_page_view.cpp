/*
 * Turns one page of the board's data into views and keeps the two in step as widgets come and go.
 * bindPage sets up the background, the ink and then the widgets; later additions pass through the
 * same addWidgetView, while removals also take the widget out of the board's current page. The
 * video and handle containers are shared with the scene, so they are handed in, and the video
 * container has to be there before bindPage for live videos to appear.
 */
#include "render/view/single_page_view.h"

#include "core/command/ui_command.h"
#include "core/datamodel/base_widget.h"
#include "core/datamodel/page.h"
#include "core/hub/channel_board.h"
#include "io/app_notify.h"
#include "render/gesture/gesture.h"
#include "render/gesture/gesture_kind.h"
#include "render/view/handle_container_view.h"
#include "render/view/markable_view.h"
#include "render/view/video_container_view.h"
#include "render/view/video_view.h"
#include "render/view/widget_view.h"
#include "render/view/widget_view_factory.h"

namespace VLRender::View {

SinglePageView::SinglePageView(std::shared_ptr<Context> context) : BaseView(std::move(context)) {
    registerGesture(VLCore::kEditInk, kGesturePageSwipe);
    registerGesture(VLCore::kEditEraser, kGesturePageSwipe);
}

SinglePageView::~SinglePageView() = default;

// Drawing here as well would paint the background a second time once the ink view has taken it; if
// that view did not take it, this one still draws it.
void SinglePageView::draw(const Transform& world) {
    if (!m_backgroundUnderInk) BaseView::draw(world);
}

// The page is not turned here: a command is posted to the board. Other gesture states, and a swipe
// without a board, do nothing.
void SinglePageView::onPageSwipe(Gesture::PageSwipeGesture& gesture) {
    int kind;
    switch (gesture.getState()) {
        case Gesture::PageSwipeGesture::kNext:
            kind = VLCore::Command::kNextPage;
            break;
        case Gesture::PageSwipeGesture::kPrevious:
            kind = VLCore::Command::kPreviousPage;
            break;
        default:
            return;
    }
    const auto board = VLCore::getChannelBoard();
    if (!board) return;
    auto command = std::make_shared<VLCore::Command::UICommand>();
    command->setType(kind);
    board->postUICommand(std::move(command));
}

Color SinglePageView::parseBackground(const std::string& text, const Color& fallback) {
    Color colour = fallback;
    if (colour.fromString(text)) return colour;
    // "0xFF102030" is read as "#FF102030". The length test keeps the two index reads inside the
    // text and asks for at least one character after the prefix.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        colour.fromString("#" + text.substr(2));
    return colour;
}

bool SinglePageView::bindPage(const std::shared_ptr<VLCore::DataModel::Page>& page) {
    // The order matters: the id is set before the ink view takes it as owner, and the background
    // colour before the background is handed over as underlay. The page must not be null.
    setId(page->getId());
    setBounds(page->getBounds());

    std::string background = page->getBgColor();
    // A page without a colour of its own takes the board style's; the application is told the text
    // as it stands, before it is parsed.
    if (background.empty()) {
        const auto board = VLCore::getChannelBoard();
        if (board) background = board->getBoardStyle().background;
    }
    notify_background_color_changed(background);
    m_backgroundColour = parseBackground(background, m_backgroundColour);
    setBackgroundColor(m_backgroundColour);

    m_markableView = std::make_shared<MarkableView>(m_context);
    m_markableView->setBounds(page->getBounds());
    insertSubviewAtBack(m_markableView);
    if (m_markableView->setMarkableLayer(page->getMarkableLayer()))
        m_markableView->setOwnerId(getId());
    m_backgroundUnderInk = getBackground() && m_markableView->setUnderlay(getBackground());

    for (const auto& widget : page->getWidgets()) addWidgetView(widget);

    m_pageNumber = page->getPageNo();
    invalidate(true);
    m_touchEnabled = true;
    return true;
}

void SinglePageView::addWidgetView(const std::shared_ptr<VLCore::DataModel::BaseWidget>& widget) {
    if (!widget) return;
    const auto board = VLCore::getChannelBoard();
    // Without a board the handles count as enabled.
    const bool handles = !board || board->areWidgetHandlesEnabled();
    if (widget->getModelType() == VLCore::DataModel::kModelLiveVideoWidget) {
        // A live video keeps one view across page turns, in the scene's video container.
        if (m_videoContainer && !m_videoContainer->hasVideoView(widget->getId().str())) {
            const auto view = std::make_shared<VideoView>(m_context);
            view->setHandlesEnabled(handles);
            if (view->bindWidget(widget)) m_videoContainer->addVideoView(view);
        }
    } else {
        const auto view = makePageWidgetView(widget->getModelType(), m_context);
        // A view that cannot bind its widget is dropped and not added.
        if (view && view->bindWidget(widget)) {
            view->setHandlesEnabled(handles);
            addSubview(view);
        }
    }
    invalidate(true);
}

bool SinglePageView::removeWidgetView(const VLCore::Guid& widgetId) {
    // The ink view is left out of the search, so it cannot be removed by id.
    for (const auto& view : getSubviews())
        if (view->getId() == widgetId && view != m_markableView) {
            view->remove();
            unselect(view);
            break;
        }
    const auto board = VLCore::getChannelBoard();
    const auto page = board ? board->getCurrentPage() : nullptr;
    // The data is asked even if no view matched: a live video's view sits in the container, not
    // among these subviews.
    return page && page->removeWidget(widgetId);
}

// The container is shared by the page views, so a selection that belongs to another view is left
// alone.
void SinglePageView::unselect(const std::shared_ptr<BaseView>& view) {
    if (m_handleContainer && m_handleContainer->getSelectedView() == view)
        m_handleContainer->clearSelection();
}

void SinglePageView::setWidgetHandlesEnabled(bool enabled) {
    for (const auto& view : getSubviews())
        if (const auto widgetView = std::dynamic_pointer_cast<WidgetView>(view))
            widgetView->setHandlesEnabled(enabled);
    if (m_videoContainer) m_videoContainer->setWidgetHandlesEnabled(enabled);
    if (enabled || !m_handleContainer) return;
    const auto selected =
        std::dynamic_pointer_cast<WidgetView>(m_handleContainer->getSelectedView());
    // The selection may be on a view this call did not reach, for instance on another page; it is
    // cleared just when its own handles are off.
    if (selected && !selected->areHandlesEnabled()) m_handleContainer->clearSelection();
}

void SinglePageView::dropErasedStrokes() {
    for (const auto& view : getSubviews()) {
        // The page's ink view is used directly; other subviews are asked for theirs and may have
        // none.
        const auto markable = view == m_markableView ? m_markableView : view->getMarkableView();
        if (markable) markable->dropErasedStrokes();
    }
}

// The ink view itself stays, emptied, so the page can take new strokes. Without a current page the
// views still go but no widget data is removed.
void SinglePageView::clear() {
    if (m_markableView)
        for (const auto& entry : m_markableView->getStrokes())
            m_markableView->removeStroke(entry.first);
    const auto board = VLCore::getChannelBoard();
    const auto page = board ? board->getCurrentPage() : nullptr;
    for (const auto& view : getSubviews()) {
        if (view == m_markableView) continue;
        view->remove();
        unselect(view);
        if (page) page->removeWidget(view->getId());
    }
}

}  // namespace VLRender::View
