#pragma once

#include "render/scene/base_screen.h"

namespace VLRender {

// The screen that shows, enlarged, the part of the main screen's scene under the zoom
// rectangle.
class AssistantScreen : public BaseScreen {
public:
    AssistantScreen(int mode, std::string name);

    bool render() override;
    // Stores the size and lets the next paint draw.
    bool resize(int width, int height) override;
    // Nothing is dropped: the zoom scene lives as long as the screen.
    bool release() override { return true; }
};

}  // namespace VLRender
