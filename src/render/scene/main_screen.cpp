#include "render/scene/main_screen.h"

namespace VLRender {

MainScreen::MainScreen(int mode, std::string name) : BaseScreen(mode, std::move(name)) {}

bool MainScreen::render() {
    // Before the first page there is nothing but the clear colour to show.
    clearSurface();
    return false;
}

bool MainScreen::resize(int width, int height) {
    BaseScreen::resize(width, height);
    getRenderParameters().setInt(kBoardScreenParameter, getMode() == 0 ? 1 : 0);
    resetFrameSkip();
    return true;
}

bool MainScreen::release() {
    return true;
}

bool MainScreen::setPage(std::shared_ptr<VLCore::DataModel::Page>) {
    setPageLoaded();
    return true;
}

void MainScreen::enterZoomMode() {
    m_zoomMode = true;
}

void MainScreen::exitZoomMode() {
    m_zoomMode = false;
    layout();
}

}  // namespace VLRender
