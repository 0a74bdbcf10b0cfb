#pragma once

namespace VLRender {

// The phases of one gesture stream, numbered like the touch events that drive it.
enum GesturePhase { kBegin = 0, kMove = 1, kEnd = 2, kCancel = 3 };

}  // namespace VLRender
