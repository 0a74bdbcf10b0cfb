#include "render/view/image_view.h"

#include "cache/resource_info.h"
#include "core/datamodel/base_widget.h"
#include "core/hub/board_style.h"
#include "core/hub/channel_board.h"
#include "render/context.h"
#include "render/element_kind.h"
#include "render/gesture/gesture_kind.h"
#include "render/image_element.h"
#include "render/media/image_size_probe.h"
#include "render/media/image_source.h"
#include "render/media/picture_budget.h"
#include "render/model_layer.h"
#include "render/scene/main_screen.h"
#include "render/view/loading_view.h"

#include <algorithm>
#include <utility>

namespace VLRender::View {

namespace {

// A picture is never shown larger than the board's screen, in device pixels (the board's size
// before there is one): it is decoded to fit that.
std::pair<int, int> shownPictureBox() {
    const auto board = VLCore::getChannelBoard();
    const auto screen = board ? board->getMainScreen() : nullptr;
    std::pair<int, int> size(VLCore::ChannelBoard::kDefaultBoardWidth,
                             VLCore::ChannelBoard::kDefaultBoardHeight);
    if (screen && screen->getWidth() > 0 && screen->getHeight() > 0)
        size = {screen->getWidth(), screen->getHeight()};
    else if (board)
        size = board->getBoardSize();
    const auto side = [](int length) { return std::clamp(length, 1, Media::kMaxShownPictureSide); };
    return {side(size.first), side(size.second)};
}

// A screen grown well past the size a picture was decoded for shows it coarse: it is decoded
// again. Smaller steps (a window's edge dragged) are not worth a decode.
bool outgrows(const std::pair<int, int>& box, const std::pair<int, int>& decodedFor) {
    return box.first * 4 > decodedFor.first * 5 || box.second * 4 > decodedFor.second * 5;
}

}  // namespace

ImageView::ImageView(std::shared_ptr<Context> context) : WidgetView(std::move(context)) {
    registerGesture(VLCore::kEditInk, kGestureManipulation);
    registerGesture(VLCore::kEditEraser, kGestureManipulation);
}

ImageView::~ImageView() = default;

bool ImageView::bindWidget(std::shared_ptr<VLCore::DataModel::BaseWidget> widget) {
    if (!WidgetView::bindWidget(widget)) return false;
    m_widget = widget;
    m_source = std::make_shared<Media::ImageSource>();
    // The source settles its own state: present, waiting for the download, or failed.
    m_source->bindResource(widget->getResourceId());
    createMarkableView();
    attachMarkableLayer(widget->getMarkableLayer());
    createLoadingView();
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
    if (m_imageElement) m_imageElement->setBounds(bounds);
}

void ImageView::draw(const Transform& world) {
    if (m_source && m_context) {
        switch (m_source->getState()) {
            case Media::BaseSource::kPresent: {
                // Decoded off this thread; the loading view shows until the picture comes, also
                // for a picture the budget dropped.
                if (m_imageElement) m_imageElement->setFrame(nullptr);
                if (!getLoadingView()) createLoadingView();
                const auto [width, height] = shownPictureBox();
                m_source->decode(m_context->getPictureQueue(), width, height);
                break;
            }
            case Media::BaseSource::kDecoding:
                // A file that does not decode fails the source itself (shown from the next
                // frame), an element that cannot be made fails it here.
                if (m_source->collect() && m_source->getState() == Media::BaseSource::kReady &&
                    !showPicture()) {
                    m_source->onResourceStatus(VLCache::kStatusFail, 0, 0.0f, 0);
                    break;
                }
                // Also the picture shown while a larger one is decoded.
                if (m_source->getPictureBytes() > 0) m_context->getPictureBudget().shown(m_source);
                break;
            case Media::BaseSource::kFailed:
                if (const auto loading = getLoadingView())
                    loading->setState(LoadingAnimationView::kFailed);
                break;
            case Media::BaseSource::kReady: {
                removeLoadingView();
                m_context->getPictureBudget().shown(m_source);
                const auto box = shownPictureBox();
                // The picture shown so far stays until the larger one came.
                if (outgrows(box, m_source->getDecodeBox()))
                    m_source->decode(m_context->getPictureQueue(), box.first, box.second);
                break;
            }
            default:
                break;
        }
    }
    WidgetView::draw(world);
}

bool ImageView::showPicture() {
    if (m_imageElement) {
        m_imageElement->setFrame(m_source->getFrame());
        return true;
    }
    const auto layer = getModelLayer();
    auto element = std::dynamic_pointer_cast<ImageElement>(
        layer->createElement(static_cast<int>(ElementKind::Image), m_context));
    if (!element || !element->bindModel(m_widget)) return false;
    m_imageElement = element;
    layer->addElement(element);
    element->setFrame(m_source->getFrame());
    element->setBounds(getBounds());
    return true;
}

}  // namespace VLRender::View
