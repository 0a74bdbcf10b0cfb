#pragma once

#include <string>

namespace VLIO {

// The facade through which the application puts files and text blocks on the board, and the
// transfer code reports upload and download progress to the resource table. The inserts run on
// the GUI thread. Widgets are placed no higher than 80 board units from the top, where the
// application's toolbar lies over the board; the drop operations take fractions of the board.
class VelorinFileInterface {
public:
    static VelorinFileInterface* instance();
    virtual ~VelorinFileInterface() = default;

    // A file of the meeting's cloud disk. A record the table already holds is reused (name and
    // MD5 then ignored). Blocks for the copy into the board's file group.
    static void insertCloudFile(const char* resourceId, const char* name, const char* md5sum, int x,
                                int y, int width, int height);
    static void dropResource(const char* resourceId, const char* name, const char* md5sum, float xr,
                             float yr, float wr, float hr);
    // A file on this machine: its upload into the board's file group is queued before the
    // widget shows.
    static void insertLocalFile(const char* resourceId, const char* name, const char* md5sum,
                                const char* localPath, int x, int y, int width, int height);
    static void dropLocalFile(const char* resourceId, const char* name, const char* md5sum,
                              const char* localPath, float xr, float yr, float wr, float hr);
    // The board's answer: false when no text block could be placed.
    static bool insertText(const char* widgetId, const char* text, const char* textColor,
                           const char* bgColor, int fontSize, int x, int y, int width, int height);
    // Edits a text block lying on the shown page (targetId the page view's id) or on the widget
    // shown alone (targetId that widget's id, the block then stamped with the document page on
    // screen), and sends the edit as a text action when a page is shown. Anything else: nothing.
    static void updateText(const char* widgetId, const char* text, const char* textColor,
                           const char* bgColor, int fontSize, int x, int y, int width, int height,
                           const char* targetId);
    // Any thread: the application wrote a text block's picture. Blocks whose picture was missing
    // look for their file again on the next frame, which this requests; until such a notice they
    // never look again.
    static void textPictureWritten();
    // Asks the server to hand the file of the widget shown alone back to the meeting: the reply
    // text; without a widget shown alone (or without a main screen or session) a reply of
    // state 0.
    static std::string backpassCurrentFile();
    // Runs the command at the next paint and tells the others that the widget went (command
    // code 1, whatever the kind).
    static void sendWidgetCommand(int kind, std::string widgetId, std::string targetId);
    // Called on the transfer and mission threads: only the resource table (under its lock) and
    // the record's listeners are touched. Always true; unknown resources are ignored.
    static bool reportResourceProgress(const char* resourceId, int status, int value1,
                                       float percent, int value2);
};

}  // namespace VLIO
