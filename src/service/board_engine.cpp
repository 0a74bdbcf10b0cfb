/*
 * Implements the board_engine interface by forwarding each call to the static functions of the
 * VLIO interfaces. Callers get the one shared instance from real() and work through the abstract
 * class, so they need not name the VLIO classes themselves. The forwarding object has no fields of
 * its own; whatever a call changes lies behind those static functions. Arguments are passed on
 * without checks, and the string form varies: some functions take C strings, others std::string.
 */
#include "service/board_engine.h"

#include "io/velorin_business_interface.h"
#include "io/velorin_file_interface.h"
#include "io/velorin_initialize_interface.h"
#include "io/velorin_menu_interface.h"
#include "io/velorin_render_interface.h"

#include <utility>

namespace mardusk::velorin::service {

namespace {

// Kept in the unnamed namespace, so real() is the only way to reach it from outside. A new engine
// call needs its virtual function in board_engine and its forwarding here.
class engine_calls : public board_engine {
public:
    void addRenderResource(const std::string& name, const std::string& descriptorPath,
                           const std::string& imagePath) override {
        // The C strings point into the caller's strings and are valid only as long as those live
        // unchanged, which covers this call. The same holds for every c_str() below.
        VLIO::VelorinInitializeInterface::addRenderResource(name.c_str(), descriptorPath.c_str(),
                                                            imagePath.c_str());
    }
    void createRenderer(int glType) override {
        VLIO::VelorinRenderInterface::createRenderer(glType);
    }
    void initializeRenderer() override { VLIO::VelorinRenderInterface::initializeRenderer(); }
    void createScreen(int kind, const std::string& name, int width, int height) override {
        VLIO::VelorinRenderInterface::createScreen(kind, name.c_str(), width, height);
    }
    void sendUICommand(int kind, const std::string& argument) override {
        VLIO::VelorinMenuInterface::sendUICommand(kind, argument);
    }
    void sendWidgetCommand(int kind, const std::string& widgetId,
                           const std::string& targetId) override {
        // Both ids are strings in a row, so swapping them would still compile; the widget comes
        // before the target.
        VLIO::VelorinFileInterface::sendWidgetCommand(kind, widgetId, targetId);
    }
    std::string getPageSummaries() override {
        return VLIO::VelorinBusinessInterface::getPageSummaries();
    }
    // Takes whole numbers for the place and size, where dropLocalFile takes floats. The two
    // argument lists match otherwise and the numbers convert silently, so a mixed-up call would
    // compile and reach another engine function.
    void insertLocalFile(const std::string& resourceId, const std::string& name,
                         const std::string& md5, const std::string& path, int x, int y, int width,
                         int height) override {
        VLIO::VelorinFileInterface::insertLocalFile(resourceId.c_str(), name.c_str(), md5.c_str(),
                                                    path.c_str(), x, y, width, height);
    }
    void dropLocalFile(const std::string& resourceId, const std::string& name,
                       const std::string& md5, const std::string& path, float x, float y,
                       float width, float height) override {
        VLIO::VelorinFileInterface::dropLocalFile(resourceId.c_str(), name.c_str(), md5.c_str(),
                                                  path.c_str(), x, y, width, height);
    }
    void insertCloudFile(const std::string& resourceId, const std::string& name,
                         const std::string& md5, int x, int y, int width, int height) override {
        // Unlike the local variant there is no path argument; the file is named by resource id,
        // name and md5 alone.
        VLIO::VelorinFileInterface::insertCloudFile(resourceId.c_str(), name.c_str(), md5.c_str(),
                                                    x, y, width, height);
    }
    // The float counterpart in this pair: the same arguments as insertCloudFile, but the place and
    // size keep their fractions.
    void dropResource(const std::string& resourceId, const std::string& name,
                      const std::string& md5, float x, float y, float width,
                      float height) override {
        VLIO::VelorinFileInterface::dropResource(resourceId.c_str(), name.c_str(), md5.c_str(), x,
                                                 y, width, height);
    }
    void insertText(const std::string& id, const std::string& text, const std::string& color,
                    const std::string& bgColor, int fontSize, int width, int height) override {
        // The interface offers no position for a text, so 0, 0 is filled in for the two arguments
        // before the width; updateText does the same.
        VLIO::VelorinFileInterface::insertText(id.c_str(), text.c_str(), color.c_str(),
                                               bgColor.c_str(), fontSize, 0, 0, width, height);
    }
    void updateText(const std::string& id, const std::string& text, const std::string& color,
                    const std::string& bgColor, int fontSize, int width, int height,
                    const std::string& targetId) override {
        // Both ids go along: id first, as in insertText, and targetId at the very end.
        VLIO::VelorinFileInterface::updateText(id.c_str(), text.c_str(), color.c_str(),
                                               bgColor.c_str(), fontSize, 0, 0, width, height,
                                               targetId.c_str());
    }
    void exitSingleView() override { VLIO::VelorinMenuInterface::exitSingleView(); }
    void setInkStyle(int kind, const std::string& color, int size) override {
        VLIO::VelorinMenuInterface::setInkStyle(kind, color, size);
    }
    void setBackgroundColor(const std::string& color) override {
        VLIO::VelorinMenuInterface::setBackgroundColor(color);
    }
    void setEditMode(int ignored, int mode) override {
        // The first argument is handed on as it came, whatever its name says; this layer does not
        // drop it.
        VLIO::VelorinMenuInterface::setEditMode(ignored, mode);
    }
    bool render(const std::string& screen) override {
        // The engine's answer is returned unchanged, so its meaning is set there and not here.
        return VLIO::VelorinRenderInterface::render(screen.c_str());
    }
    bool needsRefresh(const std::string& screen) override {
        return VLIO::VelorinRenderInterface::needsRefresh(screen);
    }
    void setRenderCallback(std::function<void()> callback) override {
        // The parameter is this function's own copy, so it can be moved on; the caller's callback
        // object stays as it was.
        VLIO::VelorinRenderInterface::setRenderCallback(std::move(callback));
    }
    void resize(const std::string& screen, int width, int height) override {
        VLIO::VelorinRenderInterface::resize(screen, width, height);
    }
    void handleInput(const std::string& screen, int source, int phase, int pointId, float x,
                     float y, float pressure, int time, double wheelFactor) override {
        // The order of source, phase and pointId matters: all three are plain ints, and an
        // exchange would not be noticed by the compiler.
        VLIO::VelorinRenderInterface::handleInput(screen.c_str(), source, phase, pointId, x, y,
                                                  pressure, time, wheelFactor);
    }
    void releaseScreen(const std::string& screen) override {
        VLIO::VelorinRenderInterface::releaseScreen(screen.c_str());
    }
    void releaseRenderer() override { VLIO::VelorinRenderInterface::releaseRenderer(); }
};

}  // namespace

board_engine* board_engine::real() {
    // Built at the first call, which the language makes safe against concurrent first calls, and
    // kept until the program ends. Callers share this one object and must not delete the pointer.
    static engine_calls calls;
    return &calls;
}

}  // namespace mardusk::velorin::service
