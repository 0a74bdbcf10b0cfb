/*
 * Shows an image widget's picture by passing frames from a media source to an image element.
 * bindWidget sets up the source, the annotation view and the loading view; after that each draw
 * asks stepPicture where the picture stands and updates the element or the loading view to match.
 * The element is made only when the first picture is delivered, so code that uses it must allow
 * for null.
 */
#include "render/view/image_view.h"

#include "cache/resource_info.h"
#include "core/datamodel/base_widget.h"
#include "core/hub/board_style.h"
#include "render/context.h"
#include "render/element_kind.h"
#include "render/gesture/gesture_kind.h"
#include "render/image_element.h"
#include "render/media/image_source.h"
#include "render/model_layer.h"
#include "render/view/loading_view.h"
#include "render/view/shown_picture.h"

#include <utility>

namespace VLRender::View {

ImageView::ImageView(std::shared_ptr<Context> context) : WidgetView(std::move(context)) {
    registerGesture(VLCore::kEditInk, kGestureManipulation);
    registerGesture(VLCore::kEditEraser, kGestureManipulation);
}

ImageView::~ImageView() = default;

bool ImageView::bindWidget(std::shared_ptr<VLCore::DataModel::BaseWidget> widget) {
    // When the base class refuses the widget, the source stays unset: draw then skips the picture
    // step and the resource getters return empty strings.
    if (!WidgetView::bindWidget(widget)) return false;
    m_widget = widget;
    m_source = std::make_shared<Media::ImageSource>();
    // The source settles its own state: present, waiting for the download, or failed.
    m_source->bindResource(widget->getResourceId());
    createMarkableView();
    attachMarkableLayer(widget->getMarkableLayer());
    createLoadingView();
    // Binding may already have settled on failure, so the state is read at once; the loading view
    // has to exist by then to show it.
    if (m_source->getState() == Media::BaseSource::kFailed)
        getLoadingView()->setState(LoadingAnimationView::kFailed);
    return true;
}

std::string ImageView::getResourcePath() const {
    return m_source ? m_source->getLocalPath() : std::string();
}

std::string ImageView::getResourceId() const {
    return m_source ? m_source->getResourceId() : std::string();
}

std::string ImageView::getResourceName() const {
    const auto resource = m_source ? m_source->getResource() : nullptr;
    return resource ? resource->getName() : std::string();
}

void ImageView::setBounds(const VLCore::Rect& bounds) {
    WidgetView::setBounds(bounds);
    // Bounds set before the first picture are not lost, as showPicture applies the current ones to
    // a new element.
    if (m_imageElement) m_imageElement->setBounds(bounds);
}

void ImageView::draw(const Transform& world) {
    if (m_source && m_context) {
        switch (stepPicture(*m_context, m_source, screenPictureBox())) {
            case PictureStep::kLoading:
                // Also for a picture the budget dropped.
                if (m_imageElement) m_imageElement->setFrame(nullptr);
                // kShown removes the loading view, so a picture that has to be decoded again needs
                // a new one.
                if (!getLoadingView()) createLoadingView();
                break;
            case PictureStep::kDelivered:
                // The loading view shows until the next frame; an element that cannot be made
                // fails the source.
                if (!showPicture()) m_source->onResourceStatus(VLCache::kStatusFail, 0, 0.0f, 0);
                break;
            case PictureStep::kShown:
                removeLoadingView();
                break;
            case PictureStep::kFailed:
                // Tested because the loading view is gone once a picture has been shown.
                if (const auto loading = getLoadingView())
                    loading->setState(LoadingAnimationView::kFailed);
                break;
        }
    }
    // Drawn after the step, so a frame handed to the element above appears in this same pass.
    WidgetView::draw(world);
}

bool ImageView::showPicture() {
    // Later deliveries only swap the frame; the element keeps its model, bounds and place in the
    // layer.
    if (m_imageElement) {
        m_imageElement->setFrame(m_source->getFrame());
        return true;
    }
    const auto layer = getModelLayer();
    auto element = std::dynamic_pointer_cast<ImageElement>(
        layer->createElement(static_cast<int>(ElementKind::Image), m_context));
    // The member and the layer are touched only after the model is bound, so a failure leaves
    // neither holding a half-made element, and draw marks the source as failed.
    if (!element || !element->bindModel(m_widget)) return false;
    m_imageElement = element;
    layer->addElement(element);
    element->setFrame(m_source->getFrame());
    element->setBounds(getBounds());
    return true;
}

}  // namespace VLRender::View
