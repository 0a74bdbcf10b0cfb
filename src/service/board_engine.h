#pragma once

#include <functional>
#include <string>

namespace mardusk::velorin::service {

// The engine facade's calls that the board facade service makes, behind one interface so that
// tests can record them. `real` forwards each to the engine's static operation of that name.
class board_engine {
public:
    static board_engine* real();
    virtual ~board_engine() = default;

    virtual void addRenderResource(const std::string& name, const std::string& descriptorPath,
                                   const std::string& imagePath) = 0;
    virtual void createRenderer(int glType) = 0;
    virtual void initializeRenderer() = 0;
    virtual void createScreen(int kind, const std::string& name, int width, int height) = 0;
    virtual void sendUICommand(int kind, const std::string& argument) = 0;
    virtual void sendWidgetCommand(int kind, const std::string& widgetId,
                                   const std::string& targetId) = 0;
    virtual std::string getPageSummaries() = 0;
    virtual void insertLocalFile(const std::string& resourceId, const std::string& name,
                                 const std::string& md5, const std::string& path, int x, int y,
                                 int width, int height) = 0;
    virtual void dropLocalFile(const std::string& resourceId, const std::string& name,
                               const std::string& md5, const std::string& path, float x, float y,
                               float width, float height) = 0;
    virtual void insertCloudFile(const std::string& resourceId, const std::string& name,
                                 const std::string& md5, int x, int y, int width, int height) = 0;
    virtual void dropResource(const std::string& resourceId, const std::string& name,
                              const std::string& md5, float x, float y, float width,
                              float height) = 0;
    virtual void insertText(const std::string& id, const std::string& text,
                            const std::string& color, const std::string& bgColor, int fontSize,
                            int width, int height) = 0;
    virtual void updateText(const std::string& id, const std::string& text,
                            const std::string& color, const std::string& bgColor, int fontSize,
                            int width, int height, const std::string& targetId) = 0;
    virtual void exitSingleView() = 0;
    virtual void setInkStyle(int kind, const std::string& color, int size) = 0;
    virtual void setBackgroundColor(const std::string& color) = 0;
    virtual void setEditMode(int ignored, int mode) = 0;

    // The canvas's rendering and input, on the GUI thread with its GL context current.
    virtual bool render(const std::string& screen) = 0;
    virtual bool needsRefresh(const std::string& screen) = 0;
    // Called on any thread whenever the engine wants a new frame; set once the renderer is made.
    virtual void setRenderCallback(std::function<void()> callback) = 0;
    virtual void resize(const std::string& screen, int width, int height) = 0;
    virtual void handleInput(const std::string& screen, int source, int phase, int pointId, float x,
                             float y, float pressure, int time, double wheelFactor) = 0;
    virtual void releaseScreen(const std::string& screen) = 0;
    virtual void releaseRenderer() = 0;
};

}  // namespace mardusk::velorin::service
