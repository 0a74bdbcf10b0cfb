#include "render/scene/assistant_screen.h"

namespace VLRender {

AssistantScreen::AssistantScreen(int mode, std::string name) : BaseScreen(mode, std::move(name)) {}

bool AssistantScreen::render() {
    clearSurface();
    return false;
}

bool AssistantScreen::resize(int width, int height) {
    BaseScreen::resize(width, height);
    resetRequestCount();
    return true;
}

}  // namespace VLRender
