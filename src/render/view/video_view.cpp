/*
 * Connects a live-video widget to the board's video hub and draws the newest picture that arrives.
 * Binding creates a source, prepares it and registers it under the widget's id; each draw then
 * takes the source's current frame and hands it to the video element. The hub is remembered
 * weakly, so leaving it works on the one that was joined and is skipped once that hub is gone.
 */
#include "render/view/video_view.h"

#include "core/datamodel/live_video_widget.h"
#include "core/hub/board_style.h"
#include "core/hub/channel_board.h"
#include "core/hub/video_hub.h"
#include "render/color.h"
#include "render/element_kind.h"
#include "render/gesture/gesture_kind.h"
#include "render/media/video_source.h"
#include "render/model_layer.h"
#include "render/video_element.h"

namespace VLRender::View {
namespace {

const std::vector<int> kVideoBarActions = {0, 1};

// Empty when there is no current board; the view then binds without joining a hub.
std::shared_ptr<VLCore::VideoHub> videoHub() {
    const auto board = VLCore::getChannelBoard();
    return board ? board->getVideoHub() : nullptr;
}

}  // namespace

VideoView::VideoView(std::shared_ptr<Context> context) : WidgetView(std::move(context)) {
    registerGesture(VLCore::kEditInk, kGestureManipulation);
    registerGesture(VLCore::kEditEraser, kGestureManipulation);
    registerGesture(VLCore::kEditWidgetScene, kGestureManipulation);
    setBackgroundColor(Color(0, 255, 0, 255));
    m_barActions = kVideoBarActions;
    const auto layer = getModelLayer();
    m_videoElement = std::dynamic_pointer_cast<VideoElement>(
        layer->createElement(static_cast<int>(ElementKind::Video), m_context));
    // The layer may fail to make a video element, so each later use checks the pointer as well.
    if (m_videoElement) {
        layer->addElement(m_videoElement);
        m_videoElement->setBounds(getBounds());
    }
    bindPinchHandlers();
}

// The source is shared and may outlive the view, yet it was given a plain pointer to the view as
// its target; hence the close here.
VideoView::~VideoView() {
    if (!m_source) return;
    if (const auto hub = m_hub.lock()) hub->removeVideo(m_videoId, m_source.get());
    m_source->close();
}

// The source is kept until destruction, so the destructor may ask the hub to remove the same id
// and source again.
void VideoView::remove() {
    if (m_source)
        if (const auto hub = m_hub.lock()) hub->removeVideo(m_videoId, m_source.get());
    WidgetView::remove();
}

bool VideoView::bindWidget(std::shared_ptr<VLCore::DataModel::BaseWidget> widget) {
    if (!WidgetView::bindWidget(widget)) return false;
    createMarkableView();
    attachMarkableLayer(widget->getMarkableLayer());
    m_source = std::make_shared<Media::VideoSource>();
    m_source->setTarget(this);
    m_widget = std::dynamic_pointer_cast<VLCore::DataModel::LiveVideoWidget>(widget);
    // A widget of another type leaves m_widget empty and the frames unprepared, but the source is
    // still registered below.
    if (m_widget) m_source->initFrames(m_widget->getStreamWidth(), m_widget->getStreamHeight());
    m_videoId = widget->getId().str();
    if (const auto hub = videoHub()) {
        // Registration makes the source reachable from other threads, so its target and frames are
        // set up before this.
        hub->registerVideo(m_videoId, m_source);
        m_hub = hub;
    }
    return true;
}

std::shared_ptr<VLCore::DataModel::BaseWidget> VideoView::getWidget() const {
    return m_widget;
}

void VideoView::onManipulation(Gesture::ManipulationInfo& info) {
    getScaleDetector().onTouchEvent(info);
}

void VideoView::setBounds(const VLCore::Rect& bounds) {
    WidgetView::setBounds(bounds);
    if (m_videoElement) m_videoElement->setBounds(bounds);
}

void VideoView::draw(const Transform& world) {
    // The local shared pointer keeps this frame alive through the draw even if a newer picture
    // replaces it.
    const auto frame = m_source ? m_source->getFrame() : nullptr;
    if (!frame) return;
    if (m_videoElement) m_videoElement->setFrame(frame);
    WidgetView::draw(world);
}

}  // namespace VLRender::View
