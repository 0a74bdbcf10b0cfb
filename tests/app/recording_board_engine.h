/*
 * Declares a board engine that does none of the work asked of it and keeps what it was told. Its
 * public fields serve both directions: a test fills page_summaries and refresh_wanted before the
 * tested code asks, and reads calls, inputs and refresh_polls afterwards. The render callback runs
 * the other way, handed over by the tested code and invoked by the test.
 */
#pragma once

#include "service/board_engine.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace VLTest {

// The engine facade's calls as text, "name(arg, arg, ...)", in call order.
class RecordingBoardEngine : public mardusk::velorin::service::board_engine {
public:
    // Grows until a test clears it. handleInput, needsRefresh and setRenderCallback add nothing
    // here, and floats are shortened to six significant digits.
    QStringList calls;

    void addRenderResource(const std::string& name, const std::string& descriptorPath,
                           const std::string& imagePath) override;
    void createRenderer(int glType) override;
    void initializeRenderer() override;
    void createScreen(int kind, const std::string& name, int width, int height) override;
    void sendUICommand(int kind, const std::string& argument) override;
    void sendWidgetCommand(int kind, const std::string& widgetId,
                           const std::string& targetId) override;
    std::string getPageSummaries() override;
    void insertLocalFile(const std::string& resourceId, const std::string& name,
                         const std::string& md5, const std::string& path, int x, int y, int width,
                         int height) override;
    void dropLocalFile(const std::string& resourceId, const std::string& name,
                       const std::string& md5, const std::string& path, float x, float y,
                       float width, float height) override;
    void insertCloudFile(const std::string& resourceId, const std::string& name,
                         const std::string& md5, int x, int y, int width, int height) override;
    void dropResource(const std::string& resourceId, const std::string& name,
                      const std::string& md5, float x, float y, float width, float height) override;
    void insertText(const std::string& id, const std::string& text, const std::string& color,
                    const std::string& bgColor, int fontSize, int width, int height) override;
    void updateText(const std::string& id, const std::string& text, const std::string& color,
                    const std::string& bgColor, int fontSize, int width, int height,
                    const std::string& targetId) override;
    void exitSingleView() override;
    void setInkStyle(int kind, const std::string& color, int size) override;
    void setBackgroundColor(const std::string& color) override;
    void setEditMode(int ignored, int mode) override;
    bool render(const std::string& screen) override;
    bool needsRefresh(const std::string& screen) override;
    void setRenderCallback(std::function<void()> callback) override;
    void resize(const std::string& screen, int width, int height) override;
    void handleInput(const std::string& screen, int source, int phase, int pointId, float x,
                     float y, float pressure, int time, double wheelFactor) override;
    void releaseScreen(const std::string& screen) override;
    void releaseRenderer() override;

    // What getPageSummaries answers.
    std::string page_summaries;
    // What needsRefresh answers; its polls are counted, not recorded.
    bool refresh_wanted = false;
    // Goes up with each needsRefresh call, whatever the screen or the answer; the class never
    // resets it.
    int refresh_polls = 0;
    // The canvas's render request, as the engine would call it; empty until a canvas set it.
    std::function<void()> render_callback;

    // One handleInput call, kept apart from `calls` so that tests compare numbers.
    struct input {
        // The fields follow the order of handleInput's parameters, and the struct is filled by
        // position there, so a field moved or added here needs the same change in that call.
        std::string screen;
        int source, phase, pointId;
        float x, y, pressure;
        int time;
        double wheelFactor;
    };
    // In call order, with the floats unrounded, unlike the text in `calls`.
    std::vector<input> inputs;

private:
    // Only declared here, so it can't be instantiated from other source files that include this
    // header. Each argument has to be a std::string or a number that QString::number accepts.
    template <class... Args>
    void record(const char* name, const Args&... args);
};

}  // namespace VLTest
