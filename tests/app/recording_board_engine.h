#pragma once

#include "service/board_engine.h"

#include <QString>
#include <QStringList>

namespace VLTest {

// The engine facade's calls as text, "name(arg, arg, ...)", in call order.
class RecordingBoardEngine : public mardusk::velorin::service::board_engine {
public:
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

    // What getPageSummaries answers.
    std::string page_summaries;

private:
    template <class... Args>
    void record(const char* name, const Args&... args);
};

}  // namespace VLTest
