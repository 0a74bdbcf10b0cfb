/*
 * Creates an image element and a picture source once, then lets each draw advance the source
 * through stepPicture and act on the result. A delivered picture goes into the element, a loading
 * one clears it, and any other step leaves the element as it is.
 */
#include "render/view/action_head_view.h"

#include "render/context.h"
#include "render/element_kind.h"
#include "render/image_element.h"
#include "render/media/image_source.h"
#include "render/model_layer.h"
#include "render/view/shown_picture.h"

namespace VLRender::View {

ActionHeadView::ActionHeadView(std::shared_ptr<Context> context, std::string imagePath)
    : BaseView(context), m_imagePath(std::move(imagePath)) {
    if (m_imagePath.empty() || !context) return;
    m_image = std::dynamic_pointer_cast<ImageElement>(
        getModelLayer()->createElement(static_cast<int>(ElementKind::Image), context));
    // Without an element no source is made, so a set m_source is what lets draw use m_image
    // unchecked.
    if (!m_image) return;
    m_source = std::make_shared<Media::ImageSource>(m_imagePath);
}

ActionHeadView::~ActionHeadView() = default;

void ActionHeadView::draw(const Transform& world) {
    if (m_source) {
        switch (stepPicture(*m_context, m_source, {kHeadPictureSide, kHeadPictureSide})) {
            case PictureStep::kDelivered:
                m_image->setFrame(m_source->getFrame());
                if (!m_imageInLayer) {
                    // Later layouts give the element the view's bounds along with the layer's.
                    m_image->setBounds(m_bounds);
                    getModelLayer()->addElement(m_image);
                    m_imageInLayer = true;
                }
                break;
            case PictureStep::kLoading:
                // Dropped by the budget until it came again.
                m_image->setFrame(nullptr);
                break;
            default:
                break;
        }
    }
    // Runs after the step, so a frame set above is drawn in this same pass.
    BaseView::draw(world);
}

}  // namespace VLRender::View
