/*
 * Takes the place of the drawing engine in tests: calls are turned into text and appended to
 * `calls`, and nothing is drawn. Values pass through the arg_text overloads into record, which
 * joins them into one line. Refresh polls and pointer input go another way, into a counter and a
 * list of structs, and the render callback is only stored. Answers come from public fields that a
 * test sets beforehand. No lock guards these members, so the engine has to be used from one thread
 * at a time.
 */
#include "app/recording_board_engine.h"

#include <utility>

namespace VLTest {

namespace {

// Chosen for std::string arguments, because a non-template function wins over an equally good
// template. The bytes are read as UTF-8.
QString arg_text(const std::string& value) {
    return QString::fromStdString(value);
}

// Takes ints and floating-point values alike. QString::number keeps six significant digits of a
// float and drops trailing zeros, so 10.0f reads "10" and 1234567.0f reads "1.23457e+06".
template <class Number>
QString arg_text(Number value) {
    return QString::number(value);
}

}  // namespace

// Defined here and not in the header because its callers are all in this source file.
template <class... Args>
void RecordingBoardEngine::record(const char* name, const Args&... args) {
    // Both texts go into a single arg call, so a "%1" inside a recorded value stays as it is;
    // chained calls would substitute into it. record("resize", "s", 4, 3) gives "resize(s, 4, 3)",
    // and without arguments the joined list is empty, as in "exitSingleView()".
    calls << QString("%1(%2)").arg(name, QStringList{arg_text(args)...}.join(", "));
}

void RecordingBoardEngine::addRenderResource(const std::string& name,
                                             const std::string& descriptorPath,
                                             const std::string& imagePath) {
    record("addRenderResource", name, descriptorPath, imagePath);
}
void RecordingBoardEngine::createRenderer(int glType) {
    record("createRenderer", glType);
}
void RecordingBoardEngine::initializeRenderer() {
    record("initializeRenderer");
}
void RecordingBoardEngine::createScreen(int kind, const std::string& name, int width, int height) {
    record("createScreen", kind, name, width, height);
}
void RecordingBoardEngine::sendUICommand(int kind, const std::string& argument) {
    record("sendUICommand", kind, argument);
}
void RecordingBoardEngine::sendWidgetCommand(int kind, const std::string& widgetId,
                                             const std::string& targetId) {
    record("sendWidgetCommand", kind, widgetId, targetId);
}
std::string RecordingBoardEngine::getPageSummaries() {
    record("getPageSummaries");
    return page_summaries;
}
void RecordingBoardEngine::insertLocalFile(const std::string& resourceId, const std::string& name,
                                           const std::string& md5, const std::string& path, int x,
                                           int y, int width, int height) {
    record("insertLocalFile", resourceId, name, md5, path, x, y, width, height);
}
// Position and size are floats here but ints in insertLocalFile. Small whole values read the same
// in both lines, 10.0f as "10".
void RecordingBoardEngine::dropLocalFile(const std::string& resourceId, const std::string& name,
                                         const std::string& md5, const std::string& path, float x,
                                         float y, float width, float height) {
    record("dropLocalFile", resourceId, name, md5, path, x, y, width, height);
}
void RecordingBoardEngine::insertCloudFile(const std::string& resourceId, const std::string& name,
                                           const std::string& md5, int x, int y, int width,
                                           int height) {
    record("insertCloudFile", resourceId, name, md5, x, y, width, height);
}
void RecordingBoardEngine::dropResource(const std::string& resourceId, const std::string& name,
                                        const std::string& md5, float x, float y, float width,
                                        float height) {
    record("dropResource", resourceId, name, md5, x, y, width, height);
}
void RecordingBoardEngine::insertText(const std::string& id, const std::string& text,
                                      const std::string& color, const std::string& bgColor,
                                      int fontSize, int width, int height) {
    record("insertText", id, text, color, bgColor, fontSize, width, height);
}
void RecordingBoardEngine::updateText(const std::string& id, const std::string& text,
                                      const std::string& color, const std::string& bgColor,
                                      int fontSize, int width, int height,
                                      const std::string& targetId) {
    record("updateText", id, text, color, bgColor, fontSize, width, height, targetId);
}
void RecordingBoardEngine::exitSingleView() {
    record("exitSingleView");
}
void RecordingBoardEngine::setInkStyle(int kind, const std::string& color, int size) {
    record("setInkStyle", kind, color, size);
}
void RecordingBoardEngine::setBackgroundColor(const std::string& color) {
    record("setBackgroundColor", color);
}
void RecordingBoardEngine::setEditMode(int ignored, int mode) {
    record("setEditMode", ignored, mode);
}

// Reports success each time, so the recorded line is the only trace of a render.
bool RecordingBoardEngine::render(const std::string& screen) {
    record("render", screen);
    return true;
}
// The answer doesn't use up the flag: once refresh_wanted is true, each poll says so until the
// test clears it. The screen name is ignored, so all screens share one flag and one counter.
bool RecordingBoardEngine::needsRefresh(const std::string&) {
    ++refresh_polls;
    return refresh_wanted;
}
// Replaces an earlier callback. The engine doesn't invoke it; a test does, and must first check
// that it isn't empty, since calling an empty std::function throws.
void RecordingBoardEngine::setRenderCallback(std::function<void()> callback) {
    render_callback = std::move(callback);
}
void RecordingBoardEngine::resize(const std::string& screen, int width, int height) {
    record("resize", screen, width, height);
}
// Leaves no line in `calls`, so the order between input and other calls can't be read back. The
// braces fill the struct by position: two swapped floats, such as x and y, would still compile.
void RecordingBoardEngine::handleInput(const std::string& screen, int source, int phase,
                                       int pointId, float x, float y, float pressure, int time,
                                       double wheelFactor) {
    inputs.push_back({screen, source, phase, pointId, x, y, pressure, time, wheelFactor});
}
void RecordingBoardEngine::releaseScreen(const std::string& screen) {
    record("releaseScreen", screen);
}
void RecordingBoardEngine::releaseRenderer() {
    record("releaseRenderer");
}

}  // namespace VLTest
