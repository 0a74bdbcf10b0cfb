#pragma once

#include "core/guid.h"
#include "render/view/base_view.h"

#include <memory>

namespace VLCore::DataModel {
class MarkableLayer;
}

namespace VLRender {

class ImageElement;

namespace Media {
class Frame;
}

namespace View::Office {

// One rendered page of a document widget: the page picture with the annotation view of that
// page on top. Every page of a document shares the widget's one markable layer; the annotation
// view shows only the strokes of its page number.
class OfficePageView : public BaseView {
public:
    explicit OfficePageView(std::shared_ptr<Context> context);
    // The frame's texture is freed on the render thread.
    ~OfficePageView() override;

    std::shared_ptr<MarkableView> getMarkableView() const override { return m_annotationView; }
    // The picture follows: it fills (0, 0, width, height).
    void setBounds(const VLCore::Rect& bounds) override;

    void setPageNumber(int pageNumber) { m_pageNumber = pageNumber; }
    int getPageNumber() const { return m_pageNumber; }
    void setWidgetId(const VLCore::Guid& id) { m_widgetId = id; }
    // A frame held before goes to the render thread for release.
    void setFrame(std::shared_ptr<Media::Frame> frame);
    std::shared_ptr<Media::Frame> getFrame() const { return m_frame; }
    std::shared_ptr<ImageElement> getImageElement() const { return m_imageElement; }
    // Makes the annotation view when there is none and gives it the page number, the bounds and
    // the widget's id; it lies on top of the picture.
    void createMarkableView();
    // Requires createMarkableView first.
    void bindLayer(std::shared_ptr<VLCore::DataModel::MarkableLayer> layer);

private:
    int m_pageNumber = 0;
    std::shared_ptr<ImageElement> m_imageElement;
    std::shared_ptr<Media::Frame> m_frame;
    std::shared_ptr<MarkableView> m_annotationView;
    VLCore::Guid m_widgetId;
};

}  // namespace View::Office
}  // namespace VLRender
