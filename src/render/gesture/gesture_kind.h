#pragma once

namespace VLRender {

// What the action detector asks a hit test for; views register the kinds they take per edit
// mode.
enum GestureKind : int {
    kGestureSingleTouch = 1,
    kGestureCtrlDrag = 2,
    kGestureManipulation = 3,
    kGestureTap = 5,
    kGestureHoverWheel = 6,
    // Registered by page views; the detector never asks for it.
    kGesturePageSwipe = 7,
};

}  // namespace VLRender
