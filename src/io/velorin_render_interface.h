#pragma once

#include <functional>
#include <string>

namespace VLIO {

// The facade through which the canvas drives the engine's rendering and input, and through which
// the meeting session hands received board actions to the engine. Everything but
// dispatchRemoteAction runs on the GUI thread, which owns the GL context.
class VelorinRenderInterface {
public:
    static VelorinRenderInterface& instance();
    virtual ~VelorinRenderInterface() = default;

    static void createRenderer(int glType);
    // Initialises the render service's GL state (GL context current); 1 on success, else 0.
    static int initializeRenderer();
    // 0 or 1: the main screen in that mode; 2: the assistant screen.
    static bool createScreen(int type, const char* name, int width, int height);
    // One paint: the board's queued commands, then the pending GL missions, then the screen's
    // frame. False when no screen has the name or nothing was drawn.
    static bool render(const char* name);
    // False for a name no screen has.
    static bool needsRefresh(const std::string& name);
    static void resize(const std::string& name, int width, int height);
    // Sources, events and times as the canvas sends them; time 0 stands for now.
    static bool handleInput(const char* name, int source, int event, int id, float x, float y,
                            float pressure, int time, double delta);
    static void clearScreens();
    // The screen goes and widget handles are on again.
    static void releaseScreen(const char* name);
    // Runs the pending GL missions, then releases the renderer; always true.
    static bool releaseRenderer();
    static void requestRender();
    static void setScrollMargin(float margin);
    static void setMirrored(bool mirrored);
    static void setRenderMode(int mode);
    static void setRenderCallback(std::function<void()> callback);
    static void setScreenMode(const std::string& name, int mode);
    static void setAssistantScreenSize(int width, int height);

    // Feeds one received board-sync message text to the remote input chain; runs on the
    // session's receive thread. A message the chain can't take is logged and dropped (false): no
    // received text may end that thread; one of more samples than any gesture has is dropped
    // before the chain builds it. The text must stay valid until the call returns.
    static bool dispatchRemoteAction(const char* text);
};

}  // namespace VLIO
