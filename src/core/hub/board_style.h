#pragma once

#include "core/datamodel/pen_style.h"

#include <string>

namespace VLCore {

enum EditMode : int {
    kEditInk = 0,
    kEditEraser = 1,
    kEditSelection = 2,
};

// The board's tool settings that views and gestures read, copied whole by its readers.
struct BoardStyle {
    DataModel::PenStyle pen;
    std::string background = "0xfff2f2f2";
    int editMode = kEditInk;
};

}  // namespace VLCore
