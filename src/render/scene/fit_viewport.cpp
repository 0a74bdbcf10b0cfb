#include "render/scene/fit_viewport.h"

#include "render/camera.h"

namespace VLRender {

void fitViewport(Camera& camera, int boardWidth, int boardHeight, int screenWidth,
                 int screenHeight, int mode) {
    const float bw = static_cast<float>(boardWidth);
    const float bh = static_cast<float>(boardHeight);
    const float board = bw / bh;
    const float screen = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
    const auto byWidth = [&] { camera.setViewport(boardWidth, static_cast<int>(bw / screen)); };
    const auto byHeight = [&] { camera.setViewport(static_cast<int>(bh * screen), boardHeight); };
    switch (mode) {
        case kFitBoard: camera.setViewport(boardWidth, boardHeight); break;
        case kFitCover: board >= screen ? byWidth() : byHeight(); break;
        case kFitHeight: byHeight(); break;
        case kFitWidth: byWidth(); break;
        case kFitInside: board >= screen ? byHeight() : byWidth(); break;
        default: break;
    }
}

}  // namespace VLRender
