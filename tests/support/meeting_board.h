#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace VLTest {

// A participant's board in a meeting of the stand-in, shared by the two-engine test and the
// peer it starts: both show the same page on a main screen drawn into the current GL context.

// Joins the topic on the stand-in, sets the meeting's page on it (unless the meeting has sent its
// own already) and shows it on a new main screen of that size; false when a step fails. The
// page's id is idText(1) unless another is given: that of the page another participant's board
// shows.
bool joinMeetingBoard(const std::string& topicId, const char* screen, int width, int height,
                      const std::string& pageId = std::string());
// Renders frames until the screen has nothing more to draw.
void settleScreen(const char* screen);
// One line for each finished stroke of the current page, in id order:
// "stroke <_id> <pen style JSON> <x,y,pressure|...>" with six decimals.
std::vector<std::string> finishedStrokes();
// The stroke elements the shown page's view draws, drawn or drawing: a stroke drawn twice counts
// twice, though its page keeps it once.
size_t drawnStrokeElements();
// Nothing received waits in the action hub: every action has been executed or refused.
bool hubDrained();
// The points of such a line, each "x,y,pressure".
std::vector<std::string> strokePoints(const std::string& line);
// One line for each text block on the current page, in the page's order: "text <_id> <text>".
std::vector<std::string> shownTexts();
// The text block of that id on the page shown takes the text as the board's text editor gives
// it (red 20-point text, 300 x 80 at (100, 200)), and the others are told.
void editTextBlock(const std::string& id, const std::string& text);
// Where every widget on the current page lies, in the page's order: "widgets" followed by
// " <_id> <x0>,<y0>,<x1>,<y1>" for each, its corners moved by its transform and rounded.
std::string shownWidgets();

}  // namespace VLTest
