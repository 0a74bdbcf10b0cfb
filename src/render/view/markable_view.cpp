/*
 * Shows the strokes of one markable layer and turns single touches into drawing or erasing.
 * setMarkableLayer makes the three element layers, the ink cache and the eraser grid that drawing
 * and stroke handling depend on. addStroke then sends a finished stroke to the committed layer and
 * the grid, an unfinished one to the live layer, and draw paints both through the cache.
 * onSingleTouch feeds the gesture model and passes the event to the handler of the current edit
 * mode; the travel and time noted there decide in allowsGestureTakeover whether a second finger
 * may take over.
 */
#include "render/view/markable_view.h"

#include "core/datamodel/erased_strokes.h"
#include "core/datamodel/stroke.h"
#include "core/hub/board_style.h"
#include "core/hub/channel_board.h"
#include "io/velorin_service.h"
#include "render/element_kind.h"
#include "render/gesture/drawing_gesture_model.h"
#include "render/gesture/erase_gesture_model.h"
#include "render/gesture/gesture_kind.h"
#include "render/gesture/gesture_phase.h"
#include "render/gesture/grid_model.h"
#include "render/gesture/single_touch_info.h"
#include "render/gl/ink_cache.h"
#include "render/model_layer.h"
#include "render/view/action_status_view.h"
#include "render/visual_element.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace VLRender::View {

MarkableView::MarkableView(std::shared_ptr<Context> context) : BaseView(std::move(context)) {
    registerGesture(VLCore::kEditInk, kGestureSingleTouch);
    registerGesture(VLCore::kEditEraser, kGestureSingleTouch);
    m_touchEnabled = true;
}

MarkableView::~MarkableView() = default;

// Answers false until setMarkableLayer has made the cache, so the caller knows it must still draw
// the colour itself.
bool MarkableView::setUnderlay(std::shared_ptr<ColorElement> underlay) {
    if (!m_inkCache) return false;
    m_inkCache->setUnderlay(std::move(underlay));
    return true;
}

void MarkableView::draw(const Transform& world) {
    // The view's own layer holds the three stroke layers and nothing else.
    if (!m_inkCache) return BaseView::draw(world);
    // The visits are nested so that the cache collects both lists while neither can change. The
    // sum of the two change counts stands for the state of both.
    m_committedLayer->visitElements([&](const ModelLayer::ElementList& committed) {
        m_liveLayer->visitElements([&](const ModelLayer::ElementList& live) {
            m_inkCache->collect({&committed, &live},
                                m_committedLayer->changeCount() + m_liveLayer->changeCount());
        });
    });
    // The GL work without the layers' locks: strokes received meanwhile need not wait for it.
    m_inkCache->draw(world, restingWorld(world));
    // Rendered after the cache, so the overlay lies above the ink.
    m_overlayLayer->render(world);
}

// Swaps the page's drawn transform for its local one and keeps the rest of the chain. With
// translations only: a page resting at 0 but drawn at 300, holding this view at 40, has a world of
// 340; 300 - 300 + 0 + 40 gives the resting 40.
Transform MarkableView::restingWorld(const Transform& world) const {
    const BaseView* page = getParent();
    if (!page) return world;
    VLCore::Matrix4 slide = page->getDrawnTransform().getMatrix();
    const VLCore::Matrix4 local = page->getLocalTransform().getMatrix();
    if (slide == local) return world;
    // world = above · slide · own, the page's world being above · slide.
    Transform rest = world;
    rest.setMatrix(page->getWorldTransform().getMatrix() * slide.invert() * local *
                   getDrawnTransform().getMatrix());
    return rest;
}

void MarkableView::onElementInvalidated(VisualElement* element, bool quiet) {
    if (m_inkCache) m_inkCache->onElementChanged(element);
    BaseView::onElementInvalidated(element, quiet);
}

// Page number, bounds and grid choice must be set before this call: they are read here to pick the
// strokes and size the grid, and later changes to them do not redo that work.
bool MarkableView::setMarkableLayer(std::shared_ptr<VLCore::DataModel::MarkableLayer> layer) {
    m_markableLayer = std::move(layer);
    const auto own = getModelLayer();
    // The order of creation matters to draw, which hands the cache committed strokes ahead of live
    // ones.
    m_committedLayer = own->addLayer();
    m_liveLayer = own->addLayer();
    m_overlayLayer = own->addLayer();
    m_inkCache = std::make_unique<GL::InkCache>(m_context);
    auto grid = std::make_shared<GridModel>();
    if (m_gridFromBounds) {
        const int width = static_cast<int>(m_bounds.width());
        const int height = static_cast<int>(m_bounds.height());
        // The added cell covers the remainder of the division: 1920 by 1080 gives 20 by 11 cells,
        // and a width of exactly 1000 gives 11 columns, each a little under 100 units.
        grid->init(width, height, width / kGridCellSize + 1, height / kGridCellSize + 1);
    } else {
        grid->initDefault();
    }
    // Set before the strokes are added below, since addStroke indexes finished strokes only when a
    // grid is there.
    m_gridModel = grid;
    if (!m_markableLayer) return true;
    std::vector<std::shared_ptr<VLCore::DataModel::Stroke>> strokes;
    for (const auto& entry : m_markableLayer->getStrokes()) strokes.push_back(entry.second);
    // The map is keyed by id, not by age, so the strokes are sorted by their order number; stable
    // sorting keeps equal numbers in map order.
    std::stable_sort(strokes.begin(), strokes.end(),
                     [](const auto& a, const auto& b) { return a->getOrder() < b->getOrder(); });
    for (const auto& stroke : strokes)
        if (m_pageNumber == kAnyPage || stroke->getPageNumber() == m_pageNumber) addStroke(stroke);
    return true;
}

void MarkableView::addStroke(const std::shared_ptr<VLCore::DataModel::Stroke>& stroke) {
    // An erasure that overtook this stroke has decided it already.
    if (!stroke || (m_markableLayer && m_markableLayer->wasRemoved(stroke->getId()))) return;
    std::shared_ptr<VisualElement> element =
        m_committedLayer
            ? m_committedLayer->createElement(static_cast<int>(ElementKind::Stroke), m_context)
            : nullptr;
    // The page is tested again here because strokes also arrive by other ways than
    // setMarkableLayer. Binding the model comes last and can still refuse the element.
    const bool shown = element &&
                       (m_pageNumber == kAnyPage || stroke->getPageNumber() == m_pageNumber) &&
                       element->bindModel(stroke);
    if (shown) {
        if (stroke->isFinished()) {
            if (m_gridModel) m_gridModel->addStroke(stroke);
            m_committedLayer->addElement(element);
        } else {
            m_liveLayer->addElement(element);
        }
    }
    // Filed even when it is not shown: pages of a document share one layer, and the view of the
    // stroke's own page picks it up when it binds that layer.
    if (m_markableLayer) m_markableLayer->addStroke(stroke);
}

// Needed for strokes that were unfinished when addStroke took them and so went to the live layer
// without being indexed.
void MarkableView::indexStroke(const std::shared_ptr<VLCore::DataModel::Stroke>& stroke) {
    if (stroke && stroke->isFinished() && m_gridModel) m_gridModel->addStroke(stroke);
}

void MarkableView::removeLiveStroke(const VLCore::Guid& id) {
    if (m_liveLayer) m_liveLayer->removeElementById(id);
}

// Tells the layer of the erasure first, then shares withdrawStroke's path for the elements, the
// grid and the repaint.
void MarkableView::removeStroke(const VLCore::Guid& id) {
    if (m_markableLayer) m_markableLayer->removeStroke(id);
    withdrawStroke(id);
}

void MarkableView::withdrawStroke(const VLCore::Guid& id) {
    if (m_markableLayer) m_markableLayer->withdrawStroke(id);
    // The stroke may be in either layer, depending on whether it was finished when added, so both
    // are asked to remove it.
    if (m_committedLayer) m_committedLayer->removeElementById(id);
    if (m_liveLayer) m_liveLayer->removeElementById(id);
    if (m_gridModel) m_gridModel->removeStroke(id);
    invalidate(true);
}

// The loop relies on getStrokes giving a copy, because removeStroke changes the layer while the
// loop runs.
void MarkableView::dropErasedStrokes() {
    if (!m_markableLayer) return;
    const auto& erased = VLCore::DataModel::ErasedStrokes::instance();
    for (const auto& entry : m_markableLayer->getStrokes())
        if (erased.contains(entry.first)) removeStroke(entry.first);
}

VLCore::DataModel::MarkableLayer::StrokeMap MarkableView::getStrokes() const {
    return m_markableLayer ? m_markableLayer->getStrokes()
                           : VLCore::DataModel::MarkableLayer::StrokeMap();
}

void MarkableView::onSingleTouch(Gesture::SingleTouchInfo& info) {
    mapFromScene(info.point);
    // Runs before the handlers, so the model gets the last point of a touch before endTouch drops
    // it. At the start of a touch there is normally no model yet; the handler makes one and passes
    // it the point through begin.
    if (m_gestureModel) m_gestureModel->move(info);
    const int mode = VLCore::currentEditMode();
    if (mode == VLCore::kEditInk)
        handleInk(info);
    else if (mode == VLCore::kEditEraser)
        handleEraser(info);
    invalidate(true);
}

void MarkableView::handleInk(Gesture::SingleTouchInfo& info) {
    switch (info.state) {
        case kBegin: {
            auto model = std::make_shared<Gesture::DrawingGestureModel>();
            m_gestureModel = model;
            // Must come before addStroke, which takes the stroke the model holds after begin.
            model->begin(m_ownerId, getPageNumber(), info);
            addStroke(model->getStroke());
            beginTouch(info);
            break;
        }
        case kMove:
            updateTravel(info);
            break;
        case kEnd:
            // The edit mode is read anew for each event, so a touch begun as erasing can end here.
            // The cast then gives null and nothing is indexed.
            if (const auto drawing =
                    std::dynamic_pointer_cast<Gesture::DrawingGestureModel>(m_gestureModel))
                indexStroke(drawing->getStroke());
            endTouch();
            break;
        case kCancel:
            if (const auto drawing =
                    std::dynamic_pointer_cast<Gesture::DrawingGestureModel>(m_gestureModel)) {
                drawing->end();
                if (const auto stroke = drawing->getStroke()) removeLiveStroke(stroke->getId());
            }
            endTouch();
            break;
        default:
            break;
    }
}

void MarkableView::handleEraser(Gesture::SingleTouchInfo& info) {
    const VLCore::Guid user = VLIO::VelorinService::instance().getSender();
    switch (info.state) {
        case kBegin: {
            updateActionStatus(kBadgeEraser, kBadgeShow, user, info.point, false);
            auto model = std::make_shared<Gesture::EraseGestureModel>();
            m_gestureModel = model;
            // Set before begin, so the model knows the view it erases from at the first point.
            model->setTarget(sharedView());
            model->begin(m_ownerId, getPageNumber(), info);
            beginTouch(info);
            break;
        }
        case kMove:
            updateActionStatus(kBadgeEraser, kBadgeMove, user, info.point, false);
            updateTravel(info);
            break;
        case kEnd:
            updateActionStatus(kBadgeEraser, kBadgeEnd, user, info.point, false);
            endTouch();
            break;
        case kCancel:
            updateActionStatus(kBadgeEraser, kBadgeCancel, user, info.point, false);
            endTouch();
            break;
        default:
            break;
    }
}

void MarkableView::beginTouch(const Gesture::SingleTouchInfo& info) {
    m_touchStartPoint = info.point;
    m_touchTravel = VLCore::Point();
    m_touchStartTime = info.time;
}

// Adds the distance from the start point at each move, not the length of the step. Moves at 10, 20
// and 30 units from the start add up to 60, which is already over the takeover limit of 50.
void MarkableView::updateTravel(const Gesture::SingleTouchInfo& info) {
    m_touchTravel.setX(m_touchTravel.getX() +
                       std::fabs(info.point.getX() - m_touchStartPoint.getX()));
    m_touchTravel.setY(m_touchTravel.getY() +
                       std::fabs(info.point.getY() - m_touchStartPoint.getY()));
    m_touchElapsed = info.time - m_touchStartTime;
}

// Clearing travel and time lets allowsGestureTakeover answer true again until the next touch has
// moved.
void MarkableView::endTouch() {
    m_gestureModel.reset();
    m_touchTravel = VLCore::Point();
    m_touchElapsed = 0;
}

// Travel of exactly 50 on either axis or an elapsed time of exactly 400 refuses. The time is that
// of the last move, and a negative one turns into a huge unsigned number in the cast and refuses
// too.
bool MarkableView::allowsGestureTakeover() {
    m_takeoverAllowed = m_touchTravel.getX() < kTakeoverTravel &&
                        m_touchTravel.getY() < kTakeoverTravel &&
                        static_cast<uint64_t>(m_touchElapsed) < kTakeoverMilliseconds;
    return m_takeoverAllowed;
}

}  // namespace VLRender::View
