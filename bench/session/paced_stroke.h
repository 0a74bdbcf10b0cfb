#pragma once

#include <string>

// A stroke as a participant's session sends it: kStrokeSamples samples stamped at a pen's pace,
// numbered strokes one below the other.
constexpr int kStrokeSamples = 10;
constexpr int kSamplePaceMs = 16;
constexpr double kStrokeReplaySeconds = (kStrokeSamples - 1) * kSamplePaceMs / 1000.0;

std::string pacedStroke(int number);
