#pragma once

#include <string>

namespace VLRender {

// A sprite sheet the render service loads into its texture cache when it initialises.
struct RenderResource {
    std::string descriptorPath;  // the sheet's JSON
    std::string imagePath;       // the atlas picture
    std::string name;            // a label only; the sheet names its atlas and sprites itself
};

}  // namespace VLRender
