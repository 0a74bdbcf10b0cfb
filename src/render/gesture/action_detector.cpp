/*
 * Turns pointer samples into single touches, taps, two-finger manipulations, hovering and wheel
 * turns, and sends them to the view that was hit. process filters the events; onTouch keeps one
 * track per pointer, classifies the sample by the number of tracks and its event, and calls the
 * matching dispatch method. The view found is held in m_target across samples and released when
 * the last pointer lifts. A sample is stored in its track before dispatch, and a finished track is
 * erased after it, because the record builders read the tracks. Hover and wheel events bypass the
 * tracks.
 */
#include "render/gesture/action_detector.h"

#include "core/datamodel/markable_layer.h"
#include "core/datamodel/page.h"
#include "core/hub/channel_board.h"
#include "core/json_data.h"
#include "core/pipeline/touch_input_data.h"
#include "io/app_notify.h"
#include "render/gesture/gesture_kind.h"
#include "render/gesture/input_track.h"
#include "render/scene/base_scene.h"
#include "render/scene/base_screen.h"
#include "render/scene/main_screen.h"
#include "render/scene/page_scene.h"
#include "render/view/handle_container_view.h"
#include "render/view/markable_view.h"
#include "render/view/rectangle_handle_view.h"
#include "render/view/single_page_view.h"
#include "render/view/widget_container_view.h"
#include "render/view/widget_handle_view.h"
#include "render/view/widget_view.h"

#include <cmath>

namespace VLRender {

namespace {

using VLCore::TouchInputData;

// Sources the detector tells apart; touch (2) and the left button (4) take the ordinary paths.
constexpr int kSourceStylus = VLCore::kSourceStylus;
// Ctrl with the left button arrives as a source of its own, so the dispatch code tests no modifier
// key.
constexpr int kSourceCtrlLeftMouse = 20;
constexpr int kSourceWheel = 48;
constexpr int kSourceRightMouse = 8;
// The canvas's event for a touch handed on without the idle sweep.
constexpr int kEventUnswept = 5;
// A screen of this mode opens a widget's menu on a tap instead of tapping it.
constexpr int kMenuScreenMode = 1;

}  // namespace

ActionDetector::ActionDetector()
    : BaseFilter(VLCore::JsonData(nlohmann::json{{"name", "ActionDetector"}})) {}

bool ActionDetector::process(VLCore::BaseData* data) {
    if (!data || data->getType() != VLCore::kDataTouchInput) return false;
    auto& input = static_cast<TouchInputData&>(*data);
    const int source = input.getSource();
    // While a stylus is down, samples from other sources are refused before they can make a track,
    // so they can't turn its stroke into a multi-touch gesture.
    if (m_stylusDown && source != kSourceStylus) return false;
    if (source == kSourceStylus) {
        if (input.getEvent() == VLCore::kTouchBegin) m_stylusDown = true;
        // The flag falls before the dispatch below, yet this last stylus sample still goes
        // through, because the source test above has already been passed.
        if (input.getEvent() == VLCore::kTouchEnd || input.getEvent() == VLCore::kTouchCancel)
            m_stylusDown = false;
    }
    switch (input.getEvent()) {
        case kEventUnswept:
            onTouch(input);
            return true;
        case VLCore::kTouchHover:
            onHover(input);
            return true;
        case VLCore::kTouchWheel:
            // Like hovering, the wheel makes no tracks.
            onWheel(input);
            return true;
        default:
            break;
    }
    // A pointer whose end never came is closed once another pointer has been active for long.
    for (bool swept = true; swept;) {
        swept = false;
        for (const auto& entry : m_tracks) {
            const auto& track = entry.second;
            // The pointer that sent this sample is left alone, however long it has been still.
            if (track->getId() == input.getId() ||
                track->elapsedSince(input.getTimestamp()) <= kIdleTrackMilliseconds)
                continue;
            // The end is a copy of the track's last sample, so it keeps that sample's point, time
            // and consumed mark. Its point is already in scene coordinates and is not mapped a
            // second time.
            TouchInputData end = track->lastInput();
            end.setEvent(VLCore::kTouchEnd);
            onTouch(end);
            // Closing a track erases it from m_tracks, so the walk starts again from the front
            // instead of going on with the loop's iterator.
            swept = true;
            break;
        }
    }
    onTouch(input);
    return true;
}

// Handles one sample from mapping to clean-up. The target's handlers run while m_mutex is held, so
// they must not call reset, clearTracks or trackCount on the same thread: the lock is not
// recursive.
void ActionDetector::onTouch(TouchInputData& input) {
    const auto scene = m_screen ? m_screen->getCurrentScene() : nullptr;
    if (!scene) return;
    // The consumed mark records that the point is already in scene coordinates; mapping it twice
    // would move it away from what the user touched.
    if (!input.isConsumed()) {
        scene->mapFromScreen(input.getPoint());
        input.markConsumed();
    }
    // One lock for the track and the dispatch: every sample of a stroke passes here.
    std::lock_guard<std::mutex> guard(m_mutex);
    const auto found = m_tracks.find(input.getId());
    if (found != m_tracks.end()) {
        // Stored before dispatch, so that lastInput answers this very sample when the records are
        // built.
        found->second->append(input);
    } else if (input.getEvent() == VLCore::kTouchBegin) {
        m_tracks.emplace(input.getId(), std::make_shared<InputTrack>(input.getId()))
            .first->second->append(input);
    } else {
        // A sample without a track that is not a begin belongs to a pointer whose begin was
        // refused or whose track has been cleared. It is dropped until that pointer lands again.
        return;
    }
    const int mode = VLCore::currentEditMode();
    // The pointer's track is already counted here, so the second finger's begin is classified as
    // multi.
    switch (classifyInput(input)) {
        case kSingle:
            dispatchSingle(*scene, input, mode);
            break;
        case kTap:
            dispatchTap(*scene, input, mode);
            break;
        case kMulti:
            dispatchMulti(*scene, input, mode);
            break;
        default:
            break;
    }
    if (input.getEvent() == VLCore::kTouchEnd || input.getEvent() == VLCore::kTouchCancel) {
        m_startTime = 0;
        m_startPoint = VLCore::Point();
        // Erased after the dispatch, so the end record could still read the track.
        m_tracks.erase(input.getId());
        if (m_tracks.empty()) {
            m_gestureState = kIdle;
            // With fingers still down the target stays, so lifting one of two does not send the
            // other to a new view.
            m_target.reset();
        }
    }
}

// Uses neither the tracks nor m_target, so turning the wheel during a stroke leaves that gesture
// as it is.
void ActionDetector::onWheel(TouchInputData& input) {
    if (input.getSource() != kSourceWheel) return;
    const auto scene = m_screen ? m_screen->getCurrentScene() : nullptr;
    if (!scene) return;
    if (!input.isConsumed()) {
        scene->mapFromScreen(input.getPoint());
        input.markConsumed();
    }
    // Ctrl + wheel zooms a widget shown alone; nothing on the page takes the wheel.
    const auto target =
        scene->hitTest(input.getPoint(), kGestureHoverWheel, VLCore::currentEditMode());
    if (const auto container = std::dynamic_pointer_cast<View::WidgetContainerView>(target))
        container->onWheel(static_cast<float>(input.getDelta()), input.getPoint());
}

// Chooses the dispatch path. More than one track makes the sample multi whatever its event; with
// one track, the end decides between a tap and a single touch.
int ActionDetector::classifyInput(const TouchInputData& input) {
    if (m_tracks.empty()) return kNoTrack;
    if (m_tracks.size() > 1) return kMulti;
    const VLCore::Point& point = input.getPoint();
    switch (input.getEvent()) {
        case VLCore::kTouchBegin:
            m_startTime = input.getTimestamp();
            m_startPoint = point;
            return kSingle;
        case VLCore::kTouchEnd:
            // Only the distance between begin and end counts, on each axis separately. A long
            // press is still a tap, and so is a stroke that returns to its start; a distance equal
            // to kTapSlop is not.
            return std::fabs(point.getX() - m_startPoint.getX()) < kTapSlop &&
                           std::fabs(point.getY() - m_startPoint.getY()) < kTapSlop
                       ? kTap
                       : kSingle;
        case VLCore::kTouchCancel:
            m_startTime = 0;
            m_startPoint = VLCore::Point();
            return kSingle;
        default:
            return kSingle;
    }
}

// Delivers the samples of a lone pointer. A begin reaches the target at once, before it is known
// whether the touch will become a tap, so dispatchTap has to close what was opened here.
void ActionDetector::dispatchSingle(Scene::BaseScene& scene, TouchInputData& input, int mode) {
    const VLCore::Point& at = input.getPoint();
    if (input.getSource() == kSourceCtrlLeftMouse) {
        // Ctrl-dragging pans a widget shown alone; the page has nothing that takes it.
        m_target = scene.hitTest(at, kGestureCtrlDrag, mode);
        if (const auto container = std::dynamic_pointer_cast<View::WidgetContainerView>(m_target))
            container->onCtrlDrag(at, input.getEvent());
        return;
    }
    // A target once found is kept, so a stroke that leaves the view's bounds still goes to it.
    // While nothing has been hit, each further sample looks again.
    if (!m_target) m_target = scene.hitTest(at, kGestureSingleTouch, mode);
    if (!m_target) return;
    m_gestureState = kSingleTouch;
    Gesture::SingleTouchInfo info = handleSingleTouch(input, input.getEvent());
    m_target->onSingleTouch(info);
}

// Ends a touch that hardly moved. The view that received the begin may differ from the one that
// takes taps, so the first is remembered and sent its end, and the second is looked up at the
// point of release.
void ActionDetector::dispatchTap(Scene::BaseScene& scene, TouchInputData& input, int mode) {
    const auto previous = m_target;
    m_target = scene.hitTest(input.getPoint(), kGestureTap, mode);
    // Closes the single touch that dispatchSingle opened; without it the earlier target would wait
    // for an end that never comes.
    const auto endPrevious = [&] {
        if (!previous) return;
        Gesture::SingleTouchInfo info = endRecordOf(input, VLCore::kTouchEnd);
        previous->onSingleTouch(info);
        m_singlePointerId = -1;
    };
    // With nothing to tap but the page itself, the touch counts as a short ordinary stroke and
    // just ends.
    if (!m_target || std::dynamic_pointer_cast<View::SinglePageView>(m_target)) {
        endPrevious();
        return;
    }
    // The earlier target gets its end before the tap acts, even when both are the same view.
    if (m_gestureState == kSingleTouch) endPrevious();
    m_gestureState = kTapped;
    if (m_screen->getMode() == kMenuScreenMode &&
        scene.getSceneType() == Scene::BaseScene::kPageScene) {
        const auto board = VLCore::getChannelBoard();
        const auto page = board ? board->getCurrentPage() : nullptr;
        const auto layer = page ? page->getMarkableLayer() : nullptr;
        // Views and page contents are matched by id: the annotation layer calls the hook, and a
        // child of the page opens its menu. Whatever the match, onTap is not called in this mode.
        if (layer && m_target->getId() == layer->getId())
            notify_render_hook();
        else if (page && page->findChild(m_target->getId()))
            if (const auto main = board->getMainScreen()) main->openWidgetMenu(m_target->getId());
        return;
    }
    if (input.getSource() == kSourceRightMouse) {
        // The right button selects a widget and opens its actions where it was pressed.
        const auto board = VLCore::getChannelBoard();
        const auto main = board ? board->getMainScreen() : nullptr;
        if (!main || !std::dynamic_pointer_cast<View::WidgetView>(m_target)) return;
        // The widget comes to the front even when the current page has no handle container; the
        // selection and the pop-up need one.
        main->bringViewToFront(m_target, true);
        if (const auto handles = View::HandleContainerView::ofCurrentPage()) {
            handles->select(m_target);
            handles->showPopupAt(input.getPoint());
        }
        return;
    }
    // The switch stops only this call. The earlier target has had its end by now, and the menu
    // mode and the right button act regardless of it.
    if (m_tapEnabled) m_target->onTap(input.getId());
}

// Lets the widget selection follow a pointer that makes no track. The handles come from the main
// screen's page, while the hit test asks the current scene of the detector's own screen.
void ActionDetector::onHover(TouchInputData& input) {
    const auto scene = m_screen ? m_screen->getCurrentScene() : nullptr;
    if (!scene) return;
    if (!input.isConsumed()) {
        scene->mapFromScreen(input.getPoint());
        input.markConsumed();
    }
    const auto board = VLCore::getChannelBoard();
    const auto main = board ? board->getMainScreen() : nullptr;
    const auto pageScene = main ? main->getPageScene() : nullptr;
    const auto page = pageScene ? pageScene->getPageView() : nullptr;
    if (!page) return;
    const VLCore::Point& at = input.getPoint();
    const auto handles = page->getHandleContainerView();
    if (handles) {
        // Over the handles, or while the pop-up is open, the selection stays so that the
        // pointer can reach them.
        if (handles->isPopupShown()) return;
        // A missing view counts as not inside, and so does a point exactly on an edge, since the
        // comparisons are strict.
        const auto inside = [&at](const std::shared_ptr<View::BaseView>& view) {
            if (!view) return false;
            const VLCore::Rect& r = view->getBounds();
            return at.getX() > r.x() && at.getX() < r.x() + r.width() && at.getY() > r.y() &&
                   at.getY() < r.y() + r.height();
        };
        if (inside(handles->getWidgetHandleView()) || inside(handles->getRectangleHandleView()))
            return;
    }
    const auto hit = scene->hitTest(at, kGestureHoverWheel, VLCore::currentEditMode());
    if (!handles) return;
    // A widget is selected and a container leaves things unchanged. Anything else clears the
    // selection, including no hit at all, because a cast of null gives null.
    if (std::dynamic_pointer_cast<View::WidgetView>(hit))
        handles->select(hit);
    else if (!std::dynamic_pointer_cast<View::WidgetContainerView>(hit))
        // Over a widget shown alone the selected text block keeps its handles.
        handles->clearSelection();
}

// Handles samples while two or more pointers are down. Either the running single touch keeps the
// gesture and the other fingers are absorbed, or its target gives way and two fingers drive a
// manipulation.
void ActionDetector::dispatchMulti(Scene::BaseScene& scene, TouchInputData& input, int mode) {
    if (m_gestureState == kSingleTouch) {
        // The single touch is cancelled before the manipulation begins, so a target never has both
        // open when the second finger lands.
        if (m_target && m_target->allowsGestureTakeover()) {
            Gesture::SingleTouchInfo cancel = endRecordOf(input, VLCore::kTouchCancel);
            m_target->onSingleTouch(cancel);
        } else {
            // The single touch absorbs further fingers until its target lets them take over.
            if (!m_target) return;
            // Another finger's event is passed on as a move, so its landing or lifting can't start
            // or end the stroke. If finger 1 draws and finger 2 lands, the target gets a move at
            // finger 1's last point.
            const int state =
                input.getId() == m_singlePointerId ? input.getEvent() : VLCore::kTouchMove;
            Gesture::SingleTouchInfo info = handleSingleTouch(input, state);
            m_target->onSingleTouch(info);
            return;
        }
    }
    m_singlePointerId = -1;
    const VLCore::Point& at = input.getPoint();
    if (!m_target) {
        m_target = scene.hitTest(at, kGestureManipulation, mode);
    } else if (std::dynamic_pointer_cast<View::MarkableView>(m_target)) {
        // The annotations hand the fingers to the widget or view below them.
        m_target = scene.hitTest(at, kGestureManipulation, mode);
    }
    if (!m_target) return;

    const int event = input.getEvent();
    // Worked out before handleMultiTouch runs, because an end makes it forget both ids.
    const bool manipulationPointer =
        input.getId() == m_firstPointerId || input.getId() == m_secondPointerId;
    // -1 means that this sample gives the target nothing to hear.
    int state = -1;
    // Fingers 1 and 2 landing give a begin. Finger 3 landing or lifting then gives only moves with
    // the points of 1 and 2, and the lift of 1 or 2 gives the end.
    if (event == VLCore::kTouchBegin && m_tracks.size() == 2) {
        m_gestureState = kManipulation;
        state = VLCore::kTouchBegin;
    } else if ((event == VLCore::kTouchEnd || event == VLCore::kTouchCancel) &&
               m_gestureState == kManipulation && manipulationPointer) {
        m_gestureState = kIdle;
        state = event;
    } else if (m_gestureState == kManipulation) {
        state = VLCore::kTouchMove;
    }
    if (state >= 0) {
        Gesture::ManipulationInfo info = handleMultiTouch(state);
        m_target->onManipulation(info);
    }
    if (event == VLCore::kTouchBegin && m_gestureState != kManipulation)
        m_gestureState = kManipulation;
}

// Fills a record from the sample alone, without reading the tracks; it serves begins and cancels
// as well as ends.
Gesture::SingleTouchInfo ActionDetector::endRecordOf(const TouchInputData& input, int state) {
    Gesture::SingleTouchInfo info;
    info.state = state;
    info.point = input.getPoint();
    info.time = input.getTimestamp();
    info.pointerId = input.getId();
    return info;
}

// Builds the record for the pointer that owns the single touch, which need not be the one that
// sent the input. A begin makes the sender the owner; later states read the owner's track.
Gesture::SingleTouchInfo ActionDetector::handleSingleTouch(const TouchInputData& input, int state) {
    if (state == VLCore::kTouchBegin) {
        m_singlePointerId = input.getId();
        return endRecordOf(input, VLCore::kTouchBegin);
    }
    Gesture::SingleTouchInfo info;
    // Any state other than move and end becomes a cancel here; begins have already returned.
    info.state =
        state == VLCore::kTouchMove || state == VLCore::kTouchEnd ? state : VLCore::kTouchCancel;
    // Stays -1 when the owner has no track, and the point and time then keep their initial values.
    info.pointerId = -1;
    const auto found = m_tracks.find(m_singlePointerId);
    if (found != m_tracks.end()) {
        const TouchInputData& last = found->second->lastInput();
        info.point = last.getPoint();
        info.time = last.getTimestamp();
        info.pointerId = last.getId();
    }
    // Cleared only after the lookup above has used it.
    if (info.state != VLCore::kTouchMove) m_singlePointerId = -1;
    return info;
}

// Collects the points of the two fingers that steer a manipulation. A begin takes the first sample
// of each track, and later states take the last one.
Gesture::ManipulationInfo ActionDetector::handleMultiTouch(int state) {
    Gesture::ManipulationInfo info;
    info.state = state;
    if (state == VLCore::kTouchBegin) {
        for (const auto& entry : m_tracks) {
            info.points.push_back(entry.second->firstInput().getPoint());
            // Both ids have to be -1 on entry: the first track then fills the first id, and the
            // second track fills the other and ends the loop. An end or cancel restores that
            // state.
            if (m_firstPointerId == -1) {
                m_firstPointerId = entry.first;
            } else {
                m_secondPointerId = entry.first;
                break;
            }
        }
        return info;
    }
    // Relies on the move, end and cancel codes forming one range; other states answer a record
    // without points.
    if (state < VLCore::kTouchMove || state > VLCore::kTouchCancel) return info;
    // The fixed order keeps each finger at the same index from one move to the next while both
    // have tracks.
    for (const int id : {m_firstPointerId, m_secondPointerId}) {
        const auto found = m_tracks.find(id);
        if (found != m_tracks.end()) info.points.push_back(found->second->lastInput().getPoint());
    }
    if (state != VLCore::kTouchMove) m_firstPointerId = m_secondPointerId = -1;
    return info;
}

void ActionDetector::reset() {
    forgetTracks();
}

void ActionDetector::clearTracks() {
    forgetTracks();
}

// Serves both reset and clearTracks. The open gesture is closed first, since that needs the
// tracks, target and ids cleared afterwards. Fingers still down are ignored until they land again.
void ActionDetector::forgetTracks() {
    std::lock_guard<std::mutex> guard(m_mutex);
    endCutGesture();
    m_tracks.clear();
    m_target.reset();
    m_gestureState = kIdle;
    m_singlePointerId = m_firstPointerId = m_secondPointerId = -1;
}

// Runs under the lock that forgetTracks holds and must not take it itself. The target gets an end,
// not a cancel, with the last samples known.
void ActionDetector::endCutGesture() {
    if (!m_target) return;
    const auto single = m_tracks.find(m_singlePointerId);
    if (m_gestureState == kSingleTouch && single != m_tracks.end()) {
        Gesture::SingleTouchInfo info = endRecordOf(single->second->lastInput(), VLCore::kTouchEnd);
        m_target->onSingleTouch(info);
    } else if (m_gestureState == kManipulation && m_firstPointerId != -1) {
        Gesture::ManipulationInfo info = handleMultiTouch(VLCore::kTouchEnd);
        m_target->onManipulation(info);
    }
}

// Takes the lock because another thread may be adding or erasing tracks.
size_t ActionDetector::trackCount() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_tracks.size();
}

}  // namespace VLRender
