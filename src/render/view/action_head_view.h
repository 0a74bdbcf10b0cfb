#pragma once

#include "render/view/base_view.h"

#include <memory>
#include <string>

namespace VLRender {

class ImageElement;

namespace View {

// The head picture of the participant an action status badge belongs to. A picture is decoded
// once per render context: the texture service keeps it under its path for every later badge.
class ActionHeadView : public BaseView {
public:
    // An empty path, or a file that does not decode, leaves the view empty.
    ActionHeadView(std::shared_ptr<Context> context, std::string imagePath);

    const std::string& getImagePath() const { return m_imagePath; }
    std::shared_ptr<ImageElement> getImage() const { return m_image; }

private:
    std::shared_ptr<ImageElement> m_image;
    std::string m_imagePath;
};

}  // namespace View
}  // namespace VLRender
