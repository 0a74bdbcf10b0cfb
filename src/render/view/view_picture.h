#pragma once

#include <memory>
#include <string>

namespace VLRender {

class ImageElement;

namespace View {

class BaseView;

// Adds to the view's layer an image element showing the board sprite sheet's picture of that
// file name, sized to the view's bounds (and to them again at every layout). A name the sheet
// lacks, or a context without a GL render service, leaves the element without a picture.
std::shared_ptr<ImageElement> addSpritePicture(BaseView& view, const std::string& name);

}  // namespace View
}  // namespace VLRender
