/*
 * Carries the behaviour shared by the board's widget views: binding to a model, standalone mode,
 * moving, scaling and reporting the result. Transform changes come in by two roads. A manipulation
 * gesture is handed to a gesture model that lives from begin to end or cancel, while pinches and
 * button steps change the local matrix here and report through syncTransform, which keeps one
 * action open between its begin and end. A release of either kind passes through fitToBoard, so
 * the size and position limits are kept in one place.
 */
#include "render/view/widget_view.h"

#include "core/action/manipulation_action.h"
#include "core/command/standalone_view_command.h"
#include "core/datamodel/base_widget.h"
#include "core/datamodel/text_widget.h"
#include "core/hub/board_style.h"
#include "core/hub/channel_board.h"
#include "core/log/logger.h"
#include "io/app_notify.h"
#include "render/gesture/gesture_kind.h"
#include "render/gesture/gesture_phase.h"
#include "render/gesture/manipulation_gesture_model.h"
#include "render/gesture/manipulation_info.h"
#include "render/scene/main_screen.h"
#include "render/view/handle_container_view.h"
#include "render/view/loading_view.h"
#include "render/view/markable_view.h"

#include <algorithm>
#include <functional>

namespace VLRender::View {

namespace {

std::shared_ptr<MainScreen> mainScreen() {
    const auto board = VLCore::getChannelBoard();
    return board ? board->getMainScreen() : nullptr;
}

// Does nothing while there is no board or no main screen.
void bringToFront(const std::shared_ptr<BaseView>& view, bool select) {
    if (const auto screen = mainScreen()) screen->bringViewToFront(view, select);
}

}  // namespace

const std::vector<int> WidgetView::kDefaultBarActions = {0, 1, 11, 5, 16};

WidgetView::WidgetView(std::shared_ptr<Context> context) : BaseView(std::move(context)) {
    m_touchEnabled = true;
    registerGesture(VLCore::kEditInk, kGestureHoverWheel);
    registerGesture(VLCore::kEditEraser, kGestureHoverWheel);
    // In the widget scene mode only the wheel is registered here; taps are registered for the ink
    // and eraser modes.
    registerGesture(VLCore::kEditWidgetScene, kGestureHoverWheel);
    registerGesture(VLCore::kEditInk, kGestureTap);
    registerGesture(VLCore::kEditEraser, kGestureTap);
}

WidgetView::~WidgetView() = default;

bool WidgetView::bindWidget(std::shared_ptr<VLCore::DataModel::BaseWidget> widget) {
    // A null widget is refused before anything is changed, so the view keeps its former id, bounds
    // and transform.
    if (!widget) return false;
    setId(widget->getId());
    setBounds(widget->getBounds());
    setLocalMatrix(widget->getTransform());
    return true;
}

void WidgetView::enterStandalone() {
    if (const auto board = VLCore::getChannelBoard()) {
        auto command = std::make_shared<VLCore::Command::StandaloneViewCommand>(true);
        command->setView(sharedWidgetView());
        board->postUICommand(std::move(command));
    }
    // Set at once, without waiting for the posted command and even when there is no board, so the
    // next menu tap already takes the exit branch.
    m_standalone = true;
    notify_enter_single_view_mode(getWidgetKind(), getId().str(), getResourceName(), m_barActions,
                                  getMenuInfo());
    onEnterStandalone();
}

void WidgetView::exitStandalone() {
    if (const auto board = VLCore::getChannelBoard()) {
        auto command = std::make_shared<VLCore::Command::StandaloneViewCommand>(false);
        command->setView(sharedWidgetView());
        board->postUICommand(std::move(command));
    }
    m_standalone = false;
    // The subclass hook comes last, after the flag is cleared, so isStandalone() is already false
    // inside it.
    onExitStandalone();
}

void WidgetView::onMenuButton() {
    if (const auto board = VLCore::getChannelBoard())
        if (const auto logger = board->getLogger()) logger->info("menu button pressed\r\n");
    if (getWidgetKind() == kWidgetText) {
        if (const auto text = std::dynamic_pointer_cast<VLCore::DataModel::TextWidget>(getWidget()))
            notify_text_block_event(text->getId().str(), text->getText(), text->getTextColor(),
                                    text->getBgColor(), text->getFontSize(), 0,
                                    text->getParentId().str());
        // Returns even when the model is not a TextWidget, so a text view never toggles standalone
        // mode from here.
        return;
    }
    if (m_standalone)
        exitStandalone();
    else
        enterStandalone();
}

void WidgetView::onManipulation(Gesture::ManipulationInfo& info) {
    // Raised without selecting in every phase; the selection comes back only with the second call
    // at end or cancel.
    bringToFront(sharedView(), false);
    switch (info.state) {
        case kBegin:
            m_manipulationModel = std::make_shared<Gesture::ManipulationGestureModel>();
            m_manipulationModel->setTarget(sharedView());
            // The points are converted in place inside info, and only at the begin; later phases
            // hand info on as it arrived.
            for (auto& point : info.points) mapFromScene(point);
            m_manipulationModel->beginManipulation(getId(), 0.0f, info);
            // No handles show while the widget moves.
            if (const auto handles = HandleContainerView::ofCurrentPage()) {
                handles->clearSelection();
                handles->hidePopup();
            }
            break;
        case kMove:
            if (m_manipulationModel) m_manipulationModel->updateManipulation(info);
            break;
        case kEnd:
            // A release is fitted before the model gets its last update; a cancel goes to the
            // model without a fit.
            fitToBoard(false);
            if (m_manipulationModel) m_manipulationModel->updateManipulation(info);
            // Dropped before the selecting call, so isBeingMoved() is already false when the
            // widget is selected again.
            m_manipulationModel.reset();
            bringToFront(sharedView(), true);
            break;
        case kCancel:
            if (m_manipulationModel) m_manipulationModel->updateManipulation(info);
            m_manipulationModel.reset();
            bringToFront(sharedView(), true);
            break;
        default:
            break;
    }
}

void WidgetView::syncTransform(int phase) {
    bringToFront(sharedView(), true);
    const VLCore::Matrix4& world = m_worldTransform.getMatrix();
    // A gesture model found under this id gets the same matrix, so that it does not go on from an
    // older one.
    if (const auto model = Gesture::BaseGestureModel::findModel(getId()))
        model->setTransform(world);
    if (phase == kBegin) {
        m_transformAction = std::make_shared<VLCore::ManipulationAction>();
        m_transformAction->stamp(getId());
        m_transformAction->begin(*this, world);
        m_transformAction->sync();
        return;
    }
    // Without an open action, as after an end already handled, a move or end still raises the view
    // and updates the model but records nothing.
    if (!m_transformAction) return;
    if (phase == kMove) {
        m_transformAction->move(*this, world);
        return;
    }
    // Any phase other than begin and move lands here, so end and cancel close the action alike.
    m_transformAction->end(*this, world);
    m_transformAction.reset();
}

void WidgetView::scaleStep(double factor) {
    float lift = 0.0f;
    changeLocalMatrix([&](VLCore::Matrix4& local) {
        const float oldScale = local[0];
        local[0] = static_cast<float>(local[0] * factor);
        local[5] = static_cast<float>(local[5] * factor);
        // With factor 1.1 at scale 1.0 the lift is 0.1 * 80 = 8: a top edge drawn at 80 would go
        // to 88 and is brought back to 80. The same lift, taken from the local scale, is applied
        // to the world matrix below.
        lift = static_cast<float>((local[0] - oldScale) * double(kTopMargin));
        local[13] -= lift;
    });
    VLCore::Matrix4& world = m_worldTransform.getMatrix();
    world[0] = static_cast<float>(world[0] * factor);
    world[5] = static_cast<float>(world[5] * factor);
    world[13] -= lift;
    invalidate(true);
}

void WidgetView::resetTransform() {
    setLocalMatrix(VLCore::Matrix4());
    m_worldTransform.setIdentity();
    invalidate(true);
}

// Works in two stages: first the scale is corrected, then the corners are mapped again and the
// translation is clamped on each axis. For bounds (0, 80, w, h) the drawn top lies at m[13] + s
// and the drawn bottom at m[13] + e + 2 * s, because e spans only from y = 80 to y = h. The
// vertical limits below follow from these two sums.
void WidgetView::fitToBoard(VLCore::Matrix4& m, const VLCore::Rect& bounds, int boardWidth,
                            int boardHeight, bool capScale) {
    const float x = bounds.x(), y = bounds.y(), w = bounds.width(), h = bounds.height();
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    const auto corners = [&] {
        m.map(x, y, left, top);
        m.map(w, h, right, bottom);
    };
    corners();
    // One short side is enough: a widget 600 wide at scale 0.2 draws 120, under 150, and goes to
    // scale 0.5, which draws 300.
    if (right - left < kMinExtent || bottom - top < kMinExtent) {
        m[0] = kMinScale;
        m[5] = kMinScale;
    }
    if (capScale && ((right - left) / w > kMaxPinchScale || (bottom - top) / h > kMaxPinchScale)) {
        m[0] = kMaxPinchScale;
        m[5] = kMaxPinchScale;
    }
    // The scale may just have changed, so the extents must be taken again; the clamps would
    // otherwise use the old size.
    corners();
    const float boardW = static_cast<float>(boardWidth);
    const float boardH = static_cast<float>(boardHeight);

    const float e = bottom - top;
    const float s = kTopMargin * m[0];
    if (e > boardH) {
        // Too tall for the board: the top may not lie below the board's top edge, and the next
        // line keeps the bottom from rising above the board's bottom edge.
        m[13] = std::min(m[13], -s);
        if (boardH - e - 2 * s > m[13]) m[13] = boardH - e - 2 * s;
    } else {
        // For h = 400 at scale 1 on a board 1080 high, e is 320 and s is 80, so m[13] may reach
        // 1080 - 320 - 160 = 600, with the bottom at 1080.
        if (m[13] + e + 2 * s > boardH) m[13] = boardH - e - 2 * s;
        // Checked last, so the top edge wins when both limits cannot be met.
        if (-s > m[13]) m[13] = -s;
    }

    const float d = right - left;
    // The horizontal axis has no margin: a wider widget must cover the board from 0 to boardW, a
    // narrower one must lie within it.
    if (d > boardW) {
        if (m[12] > 0) m[12] = 0;
        if (boardW - d > m[12]) m[12] = boardW - d;
    } else {
        if (d + m[12] > boardW) m[12] = boardW - d;
        if (m[12] < 0) m[12] = 0;
    }
}

void WidgetView::fitToBoard(bool capScale) {
    const auto size = getBoardSize();
    changeLocalMatrix([&](VLCore::Matrix4& local) {
        fitToBoard(local, m_bounds, size.first, size.second, capScale);
    });
}

void WidgetView::createLoadingView() {
    m_loadingView = std::make_shared<LoadingView>(m_context);
    m_loadingView->setBounds(m_bounds);
    insertSubviewAtBack(m_loadingView);
}

void WidgetView::removeLoadingView() {
    if (!m_loadingView) return;
    removeSubview(m_loadingView);
    m_loadingView.reset();
}

void WidgetView::createMarkableView() {
    // An existing annotation view is kept, so repeated calls do not lose its layer.
    if (m_annotationView) return;
    m_annotationView = std::make_shared<MarkableView>(m_context);
    // Only the parent is set here; the view joins the subviews in attachMarkableLayer, once it has
    // accepted a layer.
    m_annotationView->setParent(this);
}

void WidgetView::attachMarkableLayer(std::shared_ptr<VLCore::DataModel::MarkableLayer> layer) {
    if (!m_annotationView) return;
    // The bounds are copied at this moment, so the widget's own bounds must be set before the
    // layer is attached.
    m_annotationView->setBounds(getBounds());
    m_annotationView->setGridFromBounds(false);
    if (!m_annotationView->setMarkableLayer(std::move(layer))) return;
    insertSubviewAtBack(m_annotationView);
    m_annotationView->setOwnerId(getId());
}

void WidgetView::bindPinchHandlers() {
    using namespace std::placeholders;
    // The handlers hold a plain this; the detector is a member of the same view, so it does not
    // outlive it.
    m_scaleDetector.onScaleBegin = std::bind(&WidgetView::onPinchBegin, this, _1);
    m_scaleDetector.onScale = std::bind(&WidgetView::onPinchScale, this, _1);
    m_scaleDetector.onScaleEnd = std::bind(&WidgetView::onPinchEnd, this, _1);
}

bool WidgetView::onPinchBegin(ScaleGestureDetector& detector) {
    // The starting focus is the reference for the first step's movement.
    m_lastFocusX = detector.getFocusX();
    m_lastFocusY = detector.getFocusY();
    syncTransform(kBegin);
    return isScaleEnabled();
}

bool WidgetView::onPinchScale(ScaleGestureDetector& detector) {
    const float factor = detector.getScaleFactor();
    const float focusX = detector.getFocusX();
    const float focusY = detector.getFocusY();
    // Scaled about the focus, plus the focus's own movement since the previous step.
    const float a = 2.0f - factor;
    // Equals focusX * (1 - factor), which holds the focus in place, plus focusX - m_lastFocusX.
    // With factor 1.1, focus 100 and previous focus 95 it gives 100 * 0.9 - 95 = -5, that is -10 +
    // 5.
    const float dx = focusX * a - m_lastFocusX;
    const float dy = focusY * a - m_lastFocusY;
    m_lastFocusX = focusX;
    m_lastFocusY = focusY;
    changeLocalMatrix([&](VLCore::Matrix4& local) {
        local.scale(factor);
        local.translate(dx, dy, 0.0f);
    });
    syncTransform(kMove);
    invalidate(true);
    return true;
}

void WidgetView::onPinchEnd(ScaleGestureDetector&) {
    // The fit must come before onPinchFinished, so that a subclass rendering its content there
    // finds the final scale.
    fitToBoard(true);
    syncTransform(kEnd);
    onPinchFinished();
    invalidate(true);
}

}  // namespace VLRender::View
