#pragma once

namespace VLRender {

class Camera;

// How a scene's camera covers the board on a screen of another aspect ratio.
enum FitMode : int {
    kFitBoard = 0,
    // The whole board, extended to the right or downwards to the screen's aspect (page scene).
    kFitCover = 1,
    kFitHeight = 2,
    kFitWidth = 3,
    // Inside the board with the screen's aspect (widget scene).
    kFitInside = 4,
};

// Sets the camera's viewport in board units; any other mode leaves it unchanged.
void fitViewport(Camera& camera, int boardWidth, int boardHeight, int screenWidth,
                 int screenHeight, int mode);

}  // namespace VLRender
