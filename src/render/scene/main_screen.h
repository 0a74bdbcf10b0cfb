#pragma once

#include "render/scene/base_screen.h"

#include <memory>

namespace VLCore::DataModel {
class Page;
}

namespace VLRender {

// The screen that shows the board's current page.
class MainScreen : public BaseScreen {
public:
    // Render parameter 0: 1 for the board's own screens (mode 0), 0 for any other mode.
    static constexpr int kBoardScreenParameter = 0;

    MainScreen(int mode, std::string name);

    bool render() override;
    // Stores the size and starts the frame-skip rule afresh.
    bool resize(int width, int height) override;
    bool release() override;

    // Shows the page; from then on the board lets input through.
    bool setPage(std::shared_ptr<VLCore::DataModel::Page> page);

    void enterZoomMode();
    void exitZoomMode();
    bool isZoomMode() const { return m_zoomMode; }

    // Drawing models flip their projection vertically while the screen is mirrored; hit testing
    // is not flipped.
    bool isMirrored() const { return m_mirrored; }
    void setMirrored(bool mirrored) { m_mirrored = mirrored; }

private:
    bool m_zoomMode = false;
    bool m_mirrored = false;
};

}  // namespace VLRender
