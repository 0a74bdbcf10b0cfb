#pragma once

#include "render/view/widget_view.h"

#include <atomic>
#include <memory>

namespace VLRender {

namespace Media {
class PDFSource;
}

namespace View {

namespace Office {
class OfficePageView;
}

// The view of a document widget (a PDF, or an office document the file server converted to
// one), shown a page at a time at the size the page has on the board. Pages turn through
// goToPage; two fingers pinch the widget through the scale detector. MuPDF renders on the
// render thread only.
class OfficeView : public WidgetView {
public:
    explicit OfficeView(std::shared_ptr<Context> context);
    // Drops the document and its MuPDF context.
    ~OfficeView() override;

    bool bindWidget(std::shared_ptr<VLCore::DataModel::BaseWidget> widget) override;
    std::shared_ptr<VLCore::DataModel::BaseWidget> getWidget() const override { return m_widget; }
    int getWidgetKind() const override { return kWidgetOffice; }
    // The page shown, the page count, true and the document's name.
    VLCore::Command::PageNavState getMenuInfo() const override;
    std::string getResourceId() const override;
    std::string getResourceName() const override;
    std::string getResourcePath() const override;
    // The annotation view of the page shown; empty before a page was rendered.
    std::shared_ptr<MarkableView> getMarkableView() const override;
    // Two fingers pinch: the scale detector scales and moves the widget.
    void onManipulation(Gesture::ManipulationInfo& info) override;
    void setBounds(const VLCore::Rect& bounds) override;
    // Opens the document once its file is present, and renders a page asked for from another
    // thread.
    void draw(const Transform& world) override;

    int getCurrentPage() const { return m_currentPage; }
    int getPageCount() const;
    // False for the page shown, for a page that cannot be rendered and while the document is
    // not open; in the last case the page is remembered and the first render shows it.
    bool goToPage(int page);
    bool nextPage();
    bool previousPage();
    // Renders the page shown again at the widget's present size on the board.
    void renderCurrentPage();
    void renderPageAtSize(float width, float height);
    // For other threads (a replayed move): the page is rendered again in the next frame.
    void requestRenderCurrentPage();

    std::shared_ptr<Media::PDFSource> getSource() const { return m_source; }
    std::shared_ptr<Office::OfficePageView> getPageView() const;

protected:
    // A pinch leaves the page at another size on the board: it is rendered again at that size.
    void onPinchFinished() override { renderCurrentPage(); }

private:
    // While this document is shown alone, the widget scene shows the text blocks of the page.
    void showStandaloneTextBlocks();
    // The widget's size on the board: the extents of its bounds under the local transform
    // (the point (w, h), not (x + w, y + h), as the far corner).
    void boardExtents(float& width, float& height) const;
    // Renders the current page at the size and shows it; false when no frame came back.
    bool renderAt(float width, float height);
    // Opens the present file; a converted document takes its conversion size as bounds. The
    // page remembered is then rendered.
    void openDocument();

    std::shared_ptr<VLCore::DataModel::BaseWidget> m_widget;
    std::shared_ptr<Media::PDFSource> m_source;
    int m_currentPage = 1;
    // Read by other threads (executors find the page's annotation view), replaced by the render
    // thread: accessed atomically.
    std::shared_ptr<Office::OfficePageView> m_pageView;
    std::atomic<bool> m_renderRequested{false};
};

}  // namespace View
}  // namespace VLRender
