/*
 * Renders a pointer sample as a multi-line text block for logs, with source and event as names;
 * timestamp, delta and the consumed mark are left out.
 */
#include "core/pipeline/touch_input_data.h"

namespace VLCore {
namespace {

// Matches single bits only: a combination such as stylus with left mouse (1 | 4 = 5) gives an
// empty name.
const char* sourceName(int source) {
    switch (source) {
        case kSourceStylus:
            return "Stylus";
        case kSourceTouch:
            return "Touch";
        case kSourceLeftMouse:
            return "LeftMouse";
        default:
            return "";
    }
}

// Hover (9) and wheel (10) have no name here and render empty.
const char* eventName(int event) {
    switch (event) {
        case kTouchBegin:
            return "TouchBegin";
        case kTouchMove:
            return "TouchMove";
        case kTouchEnd:
            return "TouchEnd";
        case kTouchCancel:
            return "TouchCancel";
        default:
            return "";
    }
}

}  // namespace

std::string TouchInputData::toString() const {
    // A copy is needed because Point::toString is not const.
    Point point = m_point;
    std::string text = "TouchInputData:{\n";
    text += std::string("\tsource:") + sourceName(m_source) + "\n";
    text += std::string("\tevent:") + eventName(m_event) + "\n";
    text += "\tid:" + std::to_string(m_id) + "\n";
    text += "\tpoints:{\n";
    text += "\t\t" + point.toString();
    text += "\n\t}\n";
    text += "}\n";
    return text;
}

}  // namespace VLCore
