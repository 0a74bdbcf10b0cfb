/*
 * Shows a document widget one page at a time and renders each page at its size on the board.
 * bindWidget attaches the source and either opens a file that is present or puts up a loading
 * view; draw checks the source again in each frame and opens the document once its file has come.
 * openDocument leads to goToPage, which replaces the page view, while renderAt only gives the
 * existing one a new picture. Other threads ask for a render through a flag that draw picks up.
 */
#include "render/view/office_view.h"

#include "cache/resource_info.h"
#include "core/datamodel/office_widget.h"
#include "core/hub/board_style.h"
#include "core/hub/channel_board.h"
#include "render/gesture/gesture_kind.h"
#include "render/gesture/manipulation_info.h"
#include "render/media/frame.h"
#include "render/media/pdf_source.h"
#include "render/scene/main_screen.h"
#include "render/scene/widget_scene.h"
#include "render/view/loading_view.h"
#include "render/view/office_page_view.h"
#include "render/view/widget_container_view.h"

namespace VLRender::View {

namespace {

// The single-view tool bar of a document: paging besides the image actions.
const std::vector<int> kOfficeBarActions = {0, 1, 10, 9, 11, 5, 16};

}  // namespace

OfficeView::OfficeView(std::shared_ptr<Context> context) : WidgetView(std::move(context)) {
    registerGesture(VLCore::kEditInk, kGestureManipulation);
    registerGesture(VLCore::kEditEraser, kGestureManipulation);
    m_barActions = kOfficeBarActions;
    bindPinchHandlers();
}

OfficeView::~OfficeView() {
    if (m_source) m_source->close();
}

bool OfficeView::bindWidget(std::shared_ptr<VLCore::DataModel::BaseWidget> widget) {
    if (!WidgetView::bindWidget(widget)) return false;
    m_widget = widget;
    m_source = std::make_shared<Media::PDFSource>();
    m_source->bindResource(m_widget->getResourceId());
    // Read before the state is examined, since openDocument goes to this page.
    m_currentPage = m_widget->getPageNumber();
    switch (m_source->getState()) {
        case Media::BaseSource::kWaiting:
            createLoadingView();
            getLoadingView()->setState(LoadingAnimationView::kLoading);
            break;
        case Media::BaseSource::kFailed:
            createLoadingView();
            getLoadingView()->setState(LoadingAnimationView::kFailed);
            break;
        case Media::BaseSource::kPresent:
            openDocument();
            break;
        default:
            break;
    }
    return true;
}

void OfficeView::openDocument() {
    if (!m_source->load()) return;
    // The bounds change before goToPage, which derives the render size from them.
    if (m_source->isOfficeDocument() && m_source->getConvertInfo())
        setBounds(VLCore::Rect(m_bounds.x(), m_bounds.y(), static_cast<float>(m_source->getWidth()),
                               static_cast<float>(m_source->getHeight())));
    goToPage(m_currentPage);
}

void OfficeView::draw(const Transform& world) {
    switch (m_source ? m_source->getState() : Media::BaseSource::kNew) {
        case Media::BaseSource::kPresent:
            // A document that then fails to open shows no failure picture.
            removeLoadingView();
            openDocument();
            break;
        case Media::BaseSource::kFailed:
            // A download that fails after binding shows the failure, not endless loading.
            if (const auto loading = getLoadingView())
                loading->setState(LoadingAnimationView::kFailed);
            break;
        default:
            break;
    }
    // The exchange reads and clears the flag in one step, so a request made during the render
    // stays set for the next frame. Rendering before the base draws puts the new picture into this
    // frame.
    if (m_renderRequested.exchange(false)) renderCurrentPage();
    WidgetView::draw(world);
}

VLCore::Command::PageNavState OfficeView::getMenuInfo() const {
    VLCore::Command::PageNavState state;
    state.currentPage = m_currentPage;
    state.pageCount = getPageCount();
    state.isDocument = true;
    state.text = getResourceName();
    return state;
}

std::string OfficeView::getResourceId() const {
    return m_source ? m_source->getResourceId() : std::string();
}

std::string OfficeView::getResourceName() const {
    const auto resource = m_source ? m_source->getResource() : nullptr;
    return resource ? resource->getName() : std::string();
}

std::string OfficeView::getResourcePath() const {
    return m_source ? m_source->getLocalPath() : std::string();
}

std::shared_ptr<MarkableView> OfficeView::getMarkableView() const {
    const auto pageView = getPageView();
    return pageView ? pageView->getMarkableView() : nullptr;
}

std::shared_ptr<Office::OfficePageView> OfficeView::getPageView() const {
    return std::atomic_load(&m_pageView);
}

void OfficeView::onManipulation(Gesture::ManipulationInfo& info) {
    getScaleDetector().onTouchEvent(info);
}

// Only the geometry follows here; the picture keeps its resolution until the next render.
void OfficeView::setBounds(const VLCore::Rect& bounds) {
    WidgetView::setBounds(bounds);
    if (const auto pageView = getPageView()) pageView->setBounds(bounds);
}

int OfficeView::getPageCount() const {
    return m_source ? m_source->getPageCount() : 0;
}

// Applies the scale and rotation part of the matrix to two points and subtracts; the translation
// is left out because it would cancel. Bounds of (0, 0, 800, 600) scaled by 1.5 give 1200 by 900.
void OfficeView::boardExtents(float& width, float& height) const {
    const VLCore::Matrix4 m = getLocalTransform().getMatrix();
    const VLCore::Rect& b = m_bounds;
    width = (m[0] * b.width() + m[4] * b.height()) - (m[0] * b.x() + m[4] * b.y());
    height = (m[1] * b.width() + m[5] * b.height()) - (m[1] * b.x() + m[5] * b.y());
}

bool OfficeView::goToPage(int page) {
    // The page view is tested too, because the remembered page equals m_currentPage when the
    // document first opens and must still be rendered.
    if (page == m_currentPage && getPageView()) return false;
    auto* office = dynamic_cast<VLCore::DataModel::OfficeWidget*>(m_widget.get());
    if (!m_source || m_source->getState() != Media::BaseSource::kReady) {
        // The page is remembered unchecked, as the page count may not be known yet; openDocument
        // tries it later.
        m_currentPage = page;
        if (office) office->setPageNumber(page);
        return false;
    }
    float width = 0.0f, height = 0.0f;
    boardExtents(width, height);
    m_source->setTargetWidth(width);
    m_source->setTargetHeight(height);
    // Pages count from 1 here and from 0 in the source: page 3 is rendered as index 2.
    auto frame = m_source->renderPage(page - 1);
    // A page the document does not have leaves the widget on the page it shows.
    if (!frame) return false;
    // Stored only once a frame exists, so a failed turn leaves the widget's data on the old page.
    if (office) office->setPageNumber(page);

    auto pageView = std::make_shared<Office::OfficePageView>(m_context);
    pageView->setBounds(m_bounds);
    pageView->setFrame(std::move(frame));
    if (const auto old = getPageView()) removeSubview(old);
    std::atomic_store(&m_pageView, pageView);
    m_currentPage = page;
    // Number and id must be set before createMarkableView copies them, and the layer is bound last
    // because binding picks the strokes of that page.
    pageView->setPageNumber(page);
    pageView->setWidgetId(getId());
    pageView->createMarkableView();
    pageView->bindLayer(m_widget->getMarkableLayer());
    // At the back, so the page does not cover the widget's other subviews.
    insertSubviewAtBack(pageView);
    showStandaloneTextBlocks();
    return true;
}

void OfficeView::showStandaloneTextBlocks() {
    const auto board = VLCore::getChannelBoard();
    const auto screen = board ? board->getMainScreen() : nullptr;
    const auto scene = screen ? screen->getWidgetScene() : nullptr;
    const auto shown = scene ? scene->getWidgetView() : nullptr;
    // Compared by id, so the text blocks change only when the widget scene shows this same widget.
    if (!shown || shown->getId() != getId()) return;
    if (const auto container = std::dynamic_pointer_cast<WidgetContainerView>(scene->getRootView()))
        container->showPageTextViews(m_currentPage);
}

// With 5 pages, page 4 turns to 5 and page 5 answers false. Without a source the count is 0, so
// this is false as well.
bool OfficeView::nextPage() {
    return m_currentPage < getPageCount() && goToPage(m_currentPage + 1);
}

bool OfficeView::previousPage() {
    return m_currentPage >= 2 && goToPage(m_currentPage - 1);
}

// Needs a source, which both callers check. The page view and its annotations stay; if no frame
// comes back, the old picture stays too.
bool OfficeView::renderAt(float width, float height) {
    m_source->setTargetWidth(width);
    m_source->setTargetHeight(height);
    auto frame = m_source->renderPage(m_currentPage - 1);
    const auto pageView = getPageView();
    if (!frame || !pageView) return false;
    pageView->setBounds(m_bounds);
    pageView->setFrame(std::move(frame));
    return true;
}

void OfficeView::renderCurrentPage() {
    if (!m_source || m_source->getState() != Media::BaseSource::kReady) return;
    float width = 0.0f, height = 0.0f;
    boardExtents(width, height);
    renderAt(width, height);
}

void OfficeView::renderPageAtSize(float width, float height) {
    if (m_source) renderAt(width, height);
}

void OfficeView::requestRenderCurrentPage() {
    // Set before invalidate, so the frame it brings about finds the request.
    m_renderRequested.store(true);
    invalidate(true);
}

}  // namespace VLRender::View
