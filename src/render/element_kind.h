#pragma once

namespace VLRender {

// The kind codes of visual elements, as getType answers them and createElement takes them.
enum class ElementKind : int {
    Color = 0,
    Image = 1,
    AnimatedImage = 3,
    Stroke = 4,
    Rectangle = 6,
    Text = 7,
    ZoomRect = 8,
    Video = 10,
};

}  // namespace VLRender
