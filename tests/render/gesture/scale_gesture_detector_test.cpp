/*
 * Feeds made-up finger records to the scale detector and to the zoom model, and checks the steps
 * that come out. For the detector, handlers write their calls into one string, so a case compares
 * the order of begin, steps and end together with the factors. For the zoom model, a target view
 * stores the gestures it receives. In both, a step is measured against an earlier record, so the
 * sequence of records matters as much as their values.
 */
#include "render/gesture/scale_gesture_detector.h"

#include "render/gesture/gesture.h"
#include "render/gesture/manipulation_info.h"
#include "render/gesture/zoom_gesture_model.h"
#include "render/view/base_view.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

using VLRender::ScaleGestureDetector;
using VLRender::Gesture::ManipulationInfo;

namespace {

// Fingers on the x axis: the span of two of them is their distance.
struct Record {
    // In these records 0 starts the touch, 1 moves it and 2 ends it.
    int state;
    // May hold fewer than two values: one stands for a finger already lifted, none for a record
    // without points.
    std::vector<float> xs;
};

// What the handlers saw, as "b" (begin), "s<factor in percent>" (scale step) and "e" (end).
std::string run(const std::vector<Record>& records, bool scaleAnswer) {
    ScaleGestureDetector detector;
    std::string calls;
    detector.onScaleBegin = [&](ScaleGestureDetector&) {
        calls += "b ";
        return true;
    };
    detector.onScale = [&](ScaleGestureDetector& d) {
        // Rounding to whole percent keeps float noise out of the string comparison: a span going
        // from 50 to 60 gives s120.
        calls += "s" + std::to_string(std::lround(d.getScaleFactor() * 100)) + " ";
        // The answer decides whether the current span becomes the base for the next factor.
        return scaleAnswer;
    };
    detector.onScaleEnd = [&](ScaleGestureDetector&) { calls += "e "; };
    for (const auto& r : records) {
        ManipulationInfo info;
        info.state = r.state;
        for (float x : r.xs) info.points.emplace_back(x, 0.0f);
        // The event is accepted whether or not a handler is called, and that includes a record
        // without points.
        EXPECT_TRUE(detector.onTouchEvent(info));
    }
    return calls;
}

}  // namespace

TEST(ScaleGestureDetector, BeginsStepsAndEndsAsTheSpansSay) {
    // In the second case the base is 30: 36 and 38 differ by 6 and 8, which is not more than 8,
    // and 39 begins. The scale starts afresh there, so its first step is 100 and 78 / 39 gives
    // 200. With spans 40, 50, 60, a kept base gives 50 / 40 = 125 and 60 / 40 = 150, while a
    // moving base gives 125 and then 60 / 50 = 120.
    const struct {
        const char* name;
        std::vector<Record> records;
        bool scaleAnswer;
        const char* calls;
    } cases[] = {
        {"fingers closer than 22 never begin",
         {{0, {0, 10}}, {1, {0, 21}}, {1, {0, 5}}, {1, {0, 21.9f}}},
         true,
         ""},
        {"begins on the first span >= 22 more than 8 from the rebase",
         {{0, {0, 30}}, {1, {0, 36}}, {1, {0, 38}}, {1, {0, 39}}, {1, {0, 78}}},
         true,
         "b s100 s200 "},
        {"onScale answering false keeps the old base",
         {{0, {0, 30}}, {1, {0, 40}}, {1, {0, 50}}, {1, {0, 60}}},
         false,
         "b s100 s125 s150 "},
        {"answering true rebases every step",
         {{0, {0, 30}}, {1, {0, 40}}, {1, {0, 50}}, {1, {0, 60}}},
         true,
         "b s100 s125 s120 "},
        {"a one-point end ends a running scale once",
         {{0, {0, 30}}, {1, {0, 40}}, {2, {0}}, {2, {0}}},
         true,
         "b s100 e "},
        {"a span below 22 ends it", {{0, {0, 30}}, {1, {0, 40}}, {1, {0, 20}}}, true, "b s100 e "},
        {"a two-point end ends it and cannot begin one",
         {{0, {0, 30}}, {1, {0, 40}}, {2, {0, 90}}},
         true,
         "b s100 e "},
        {"a record without points changes nothing",
         {{0, {0, 30}}, {1, {}}, {1, {0, 36}}},
         true,
         ""},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.records, c.scaleAnswer), c.calls) << c.name;
}

TEST(ScaleGestureDetector, WithoutAPreviousSpanTheFactorIs1AndDefaultsBeginSilently) {
    ScaleGestureDetector detector;
    EXPECT_EQ(detector.getScaleFactor(), 1.0f);
    int steps = 0;
    // The handler counts its calls and accepts the step, since the incremented count is above 0.
    detector.onScale = [&](ScaleGestureDetector&) { return ++steps > 0; };
    ManipulationInfo info;
    info.points = {{0, 0}, {30, 0}};
    detector.onTouchEvent(info);
    info.state = 1;
    // The span goes from 30 to 60, far more than the 8 needed to begin, and no onScaleBegin is set
    // to refuse it.
    info.points = {{0, 0}, {60, 0}};
    detector.onTouchEvent(info);
    EXPECT_TRUE(detector.isInProgress()) << "the default begin accepts";
    // The focus is the midpoint of the fingers at 0 and 60.
    EXPECT_EQ(detector.getFocusX(), 30.0f);
    info.state = 2;
    info.points = {{0, 0}};
    detector.onTouchEvent(info);
    EXPECT_FALSE(detector.isInProgress());
    // The record that began the scale also gave the one step; the one-point end adds none.
    EXPECT_EQ(steps, 1);
}

namespace {

// Records the zoom steps it is given and takes them.
class ZoomTarget : public VLRender::View::BaseView {
public:
    ZoomTarget() : BaseView(nullptr) {}
    bool onGesture(VLRender::Gesture::BaseGesture& gesture) override {
        // The cast to a reference throws if the gesture is of another kind, so a wrong kind cannot
        // be stored as a step.
        const auto& zoom = dynamic_cast<VLRender::Gesture::ZoomGesture&>(gesture);
        steps.push_back({zoom.getDeltaX(), zoom.getDeltaY(), zoom.getScale()});
        return true;
    }
    struct Step {
        float dx, dy, scale;
    };
    std::vector<Step> steps;
};

}  // namespace

TEST(ZoomGestureModel, EachStepCarriesTheFocusMovementAndTheScaleSinceThePreviousOne) {
    auto target = std::make_shared<ZoomTarget>();
    VLRender::Gesture::ZoomGestureModel model;
    model.setTarget(target);
    // The spans are 30, 60, 60, 120 and 120. The second record begins the zoom and gives an empty
    // step. The third moves the midpoint from (30, 0) to (40, 5) at the same span: 10, 5, scale 1.
    // The fourth moves it to (60, 5) and doubles the span: 20, 0, scale 2. The first and last
    // records give no step.
    const struct {
        int state;
        float x0, x1, y;
    } records[] = {{0, 0, 30, 0}, {1, 0, 60, 0}, {1, 10, 70, 5}, {1, 0, 120, 5}, {2, 0, 120, 5}};
    for (const auto& r : records) {
        ManipulationInfo info;
        info.state = r.state;
        info.points = {{r.x0, r.y}, {r.x1, r.y}};
        model.onTouchEvent(info);
    }
    const ZoomTarget::Step expected[] = {{0, 0, 1}, {10, 5, 1}, {20, 0, 2}};
    ASSERT_EQ(target->steps.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(target->steps[i].dx, expected[i].dx) << i;
        EXPECT_FLOAT_EQ(target->steps[i].dy, expected[i].dy) << i;
        EXPECT_FLOAT_EQ(target->steps[i].scale, expected[i].scale) << i;
    }
    EXPECT_EQ(model.getType(), 3);
}
