#pragma once

#include <memory>
#include <string>

namespace VLRender {

class ImageElement;

namespace View {

class BaseView;

// An image element appended to the view's layer showing the texture of that name from the
// render service's registry (the board's sprite sheet). A name the registry lacks gives an
// element without a picture, which draws nothing; empty when the layer cannot make one.
std::shared_ptr<ImageElement> addPictureElement(BaseView& view, const std::string& name);

}  // namespace View
}  // namespace VLRender
