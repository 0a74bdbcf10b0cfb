#pragma once

#include "core/guid.h"
#include "core/log/logger.h"
#include "core/pipeline/configurable_chain.h"
#include "render/camera.h"
#include "render/color.h"
#include "render/render_parameters.h"

#include <cstdint>
#include <memory>
#include <string>

namespace VLRender {

class Context;

namespace View {
class BaseView;
}

// One drawing surface of the board: its size in pixels, clear colour and render context, the
// local input chain that pointer input enters, and the rule that decides whether a paint draws.
// Used on the GUI thread only.
class BaseScreen {
public:
    // After the last render request a screen draws this many identical frames more, then stops
    // until the next request.
    static constexpr int kRepeatedFrames = 5;

    // Configures the local input chain from "LocalInputChain"; without that configuration input
    // entering the chain reaches nothing.
    BaseScreen(int mode, std::string name);
    virtual ~BaseScreen() = 0;

    BaseScreen(const BaseScreen&) = delete;
    BaseScreen& operator=(const BaseScreen&) = delete;

    // True when a frame was drawn.
    virtual bool render() = 0;
    virtual Camera& getCamera() { return m_camera; }
    // Stores the size.
    virtual bool resize(int width, int height);
    // Drops the scenes.
    virtual bool release() = 0;
    virtual void layout() {}
    virtual std::shared_ptr<View::BaseView> findViewById(const VLCore::Guid&) { return nullptr; }
    virtual void bringViewToFront(std::shared_ptr<View::BaseView>, bool) {}

    const std::string& getName() const { return m_name; }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    // Plain size changes without a new layout: the board lays out when it resizes.
    void setWidth(int width) { m_width = width; }
    void setHeight(int height) { m_height = height; }
    int getMode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode; }
    bool isPageLoaded() const { return m_pageLoaded; }
    VLCore::ConfigurableChain& getLocalInputChain() { return m_localInputChain; }

    void setContext(std::shared_ptr<Context> context) { m_context = std::move(context); }
    std::shared_ptr<Context> getContext() const { return m_context; }
    // Stores the colour and, with a render service, clears with it at once.
    void setClearColor(const float rgba[4]);
    const Color& getClearColor() const { return m_clearColor; }

    // False exactly when the next frame would be skipped as unchanged.
    bool needsRender() const;
    // The next paint draws, whatever was drawn before.
    void resetFrameSkip();

protected:
    // The frame-skip rule: a frame is drawn after every new render request and then
    // kRepeatedFrames times more; a drawn frame remembers the request count it showed.
    bool admitFrame();
    // Remembers the request count without applying the rule (every frame drawn).
    void rememberRequestCount() { m_lastRequestCount = requestCount(); }
    void setPageLoaded() { m_pageLoaded = true; }
    // Clears the surface with the clear colour; false without a render service.
    bool clearSurface();
    RenderParameters& getRenderParameters() { return m_renderParameters; }
    const std::shared_ptr<VLCore::Log::Logger>& getLogger() const { return m_logger; }
    void resetRequestCount() { m_lastRequestCount = 0; }

private:
    uint64_t requestCount() const;

    std::shared_ptr<Context> m_context;
    VLCore::ConfigurableChain m_localInputChain;
    std::string m_name;
    Camera m_camera;
    int m_width = 0;
    int m_height = 0;
    bool m_pageLoaded = false;
    int m_mode;
    RenderParameters m_renderParameters;
    Color m_clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    uint64_t m_lastRequestCount = 0;
    int m_unchangedFrames = 0;
    std::shared_ptr<VLCore::Log::Logger> m_logger;
};

}  // namespace VLRender
