/*
 * Pairs the picture of one document page with the annotation view above it. The owner sets page
 * number, widget id and bounds, then calls createMarkableView, which copies them, and finally
 * bindLayer, which selects strokes by that page number.
 */
#include "render/view/office_page_view.h"

#include "render/element_kind.h"
#include "render/image_element.h"
#include "render/media/frame.h"
#include "render/media/frame_release.h"
#include "render/model_layer.h"
#include "render/view/markable_view.h"

namespace VLRender::View::Office {

OfficePageView::OfficePageView(std::shared_ptr<Context> context) : BaseView(std::move(context)) {
    m_imageElement = std::dynamic_pointer_cast<ImageElement>(
        getModelLayer()->createElement(static_cast<int>(ElementKind::Image), m_context));
    if (m_imageElement) getModelLayer()->addElement(m_imageElement);
    m_touchEnabled = true;
}

OfficePageView::~OfficePageView() {
    Media::postFrameRelease(std::move(m_frame));
}

void OfficePageView::setBounds(const VLCore::Rect& bounds) {
    BaseView::setBounds(bounds);
    // The picture lies in the view's own coordinates, so the offset is dropped: bounds of (100,
    // 50, 800, 600) give it (0, 0, 800, 600).
    if (m_imageElement)
        m_imageElement->setBounds(VLCore::Rect(0.0f, 0.0f, bounds.width(), bounds.height()));
}

void OfficePageView::setFrame(std::shared_ptr<Media::Frame> frame) {
    // The old frame is handed over before the member is overwritten, so that its last reference is
    // not dropped here.
    Media::postFrameRelease(std::move(m_frame));
    m_frame = std::move(frame);
    if (!m_imageElement) return;
    m_imageElement->setBounds(VLCore::Rect(0.0f, 0.0f, m_bounds.width(), m_bounds.height()));
    m_imageElement->setFrame(m_frame);
}

void OfficePageView::createMarkableView() {
    if (!m_annotationView) m_annotationView = std::make_shared<MarkableView>(m_context);
    m_annotationView->setPageNumber(m_pageNumber);
    m_annotationView->setBounds(m_bounds);
    m_annotationView->setOwnerId(m_widgetId);
    addSubview(m_annotationView);
}

// Without an annotation view the layer is ignored.
void OfficePageView::bindLayer(std::shared_ptr<VLCore::DataModel::MarkableLayer> layer) {
    if (m_annotationView) m_annotationView->setMarkableLayer(std::move(layer));
}

}  // namespace VLRender::View::Office
