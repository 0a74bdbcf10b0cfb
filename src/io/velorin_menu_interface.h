#pragma once

#include <string>

namespace VLIO {

// The facade of the application's tool bars and menus: board commands, the edit mode, the ink,
// the background and the zoom scale.
class VelorinMenuInterface {
public:
    static VelorinMenuInterface& instance();
    virtual ~VelorinMenuInterface() = default;

    // Queues a UI command of that kind for the next paint. Kind 8 reads the argument as a page
    // number (atoi: 0 when it is not a number); every other kind keeps it as text.
    static void sendUICommand(int kind, std::string argument);
    // 0 ink, 1 eraser, 2 selection; the first argument is not used.
    static void setEditMode(int ignored, int mode);
    // The colour of new strokes, and their width when size is above 0; the pen kind is not used.
    static void setInkStyle(int ignored, const std::string& colour, int size);
    // Stored as the board style's background.
    static void setBackgroundColor(std::string colour);
    static float getZoomScale();
    static void setZoomLevel(float scale);
    // The zoom rectangle steps like a reading frame: back, to the next row, on.
    static void moveToPreviousArea();
    static void moveToNextRow();
    static void moveToNextArea();
    // The widget the main screen shows alone goes back to its page; nothing when none is.
    static void exitSingleView();
};

}  // namespace VLIO
