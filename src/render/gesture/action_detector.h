#pragma once

#include "core/pipeline/base_filter.h"
#include "core/point.h"
#include "render/gesture/manipulation_info.h"
#include "render/gesture/single_touch_info.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace VLCore {
class TouchInputData;
}

namespace VLRender {

class BaseScreen;
class InputTrack;

namespace Scene {
class BaseScene;
}

namespace View {
class BaseView;
}

// The last filter of a screen's local input chain: keeps one track per pointer, tells from the
// tracks which gesture runs (single touch, tap, two-finger manipulation), finds the view under
// it in the screen's current scene and hands it the gesture's records. GUI thread only; the
// mutex is held while views handle a record, so no view may call reset or clearTracks then.
class ActionDetector : public VLCore::BaseFilter {
public:
    // A track whose pointer has been silent this long against another pointer's input is ended.
    static constexpr int32_t kIdleTrackMilliseconds = 5000;
    // A release closer than this to the press, in x and in y, is a tap.
    static constexpr float kTapSlop = 2.0f;

    enum Classification { kNoTrack = 0, kSingle = 1, kMulti = 3, kTap = 5 };
    enum GestureState { kIdle = 0, kSingleTouch = 1, kManipulation = 3, kTapped = 5 };

    ActionDetector();

    // False for anything but touch input and for input dropped while a stylus is down.
    bool process(VLCore::BaseData* data) override;
    // Nothing may follow the detector.
    bool accepts(const std::shared_ptr<VLCore::BaseFilter>&) override { return false; }
    int inputType() const override { return VLCore::kDataTouchInput; }
    int outputType() const override { return VLCore::kDataNone; }

    void setScreen(BaseScreen* screen) { m_screen = screen; }
    void onTouch(VLCore::TouchInputData& input);
    // Ctrl + wheel (source 48) over a widget shown alone zooms it by the delta.
    void onWheel(VLCore::TouchInputData& input);
    int classifyInput(const VLCore::TouchInputData& input);
    Gesture::SingleTouchInfo handleSingleTouch(const VLCore::TouchInputData& input, int state);
    Gesture::ManipulationInfo handleMultiTouch(int state);
    // Both empty the tracks and, so that the next touch hit-tests afresh, drop the target and
    // end the gesture: a sequence cut by a page change can no longer end on its own, so its view
    // gets the end where its pointers last were, as if they had been lifted there.
    void reset();
    void clearTracks();

    int getGestureState() const { return m_gestureState; }
    std::shared_ptr<View::BaseView> getTarget() const { return m_target; }
    size_t trackCount() const;

private:
    // Under the lock, with the scene the input was mapped into.
    void dispatchSingle(Scene::BaseScene& scene, VLCore::TouchInputData& input, int editMode);
    void dispatchTap(Scene::BaseScene& scene, VLCore::TouchInputData& input, int editMode);
    void dispatchMulti(Scene::BaseScene& scene, VLCore::TouchInputData& input, int editMode);
    // Hovering over a widget selects it, elsewhere the selection goes; over the handles
    // nothing changes.
    void onHover(VLCore::TouchInputData& input);
    // An end record for the view, built from the input itself.
    static Gesture::SingleTouchInfo endRecordOf(const VLCore::TouchInputData& input, int state);
    // The end of the running single touch or manipulation, at its pointers' last inputs.
    void endCutGesture();
    void forgetTracks();

    std::map<int, std::shared_ptr<InputTrack>> m_tracks;
    mutable std::mutex m_mutex;
    int m_firstPointerId = -1;
    int m_secondPointerId = -1;
    int m_singlePointerId = -1;
    int m_gestureState = kIdle;
    BaseScreen* m_screen = nullptr;
    bool m_stylusDown = false;
    std::shared_ptr<View::BaseView> m_target;
    int64_t m_startTime = 0;
    VLCore::Point m_startPoint;
    bool m_tapEnabled = true;
};

}  // namespace VLRender
