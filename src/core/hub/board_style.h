#pragma once

#include "core/datamodel/pen_style.h"

#include <string>

namespace VLCore {

enum EditMode : int {
    kEditInk = 0,
    kEditEraser = 1,
    kEditSelection = 2,
    // Set by no tool: registered only by views of a widget shown alone and by the zoom view.
    kEditWidgetScene = 3,
};

// The board's tool settings that views and gestures read, copied whole by its readers.
struct BoardStyle {
    DataModel::PenStyle pen;
    std::string background = "0xfff2f2f2";
    int editMode = kEditInk;
};

}  // namespace VLCore
