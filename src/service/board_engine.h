#pragma once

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
};

}  // namespace mardusk::velorin::service
