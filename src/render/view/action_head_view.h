#pragma once

#include "render/view/base_view.h"

#include <memory>
#include <string>

namespace VLRender {

class ImageElement;

namespace Media {
class ImageSource;
}

namespace View {

// The head picture of the participant an action status badge belongs to, decoded off the drawing
// thread under the context's picture budget and shown from the frame after it came.
class ActionHeadView : public BaseView {
public:
    // A badge is 64 board units; a head picture four times that is sharp under any zoom the
    // board allows and on dense screens, and small enough that every participant's fits.
    static constexpr int kHeadPictureSide = 256;

    // An empty path, or a file that does not decode, leaves the view empty.
    ActionHeadView(std::shared_ptr<Context> context, std::string imagePath);
    ~ActionHeadView() override;

    void draw(const Transform& world) override;

    const std::string& getImagePath() const { return m_imagePath; }
    std::shared_ptr<ImageElement> getImage() const { return m_image; }
    std::shared_ptr<Media::ImageSource> getSource() const { return m_source; }

private:
    std::shared_ptr<ImageElement> m_image;
    std::shared_ptr<Media::ImageSource> m_source;
    // The element joins the layer with the first picture.
    bool m_imageInLayer = false;
    std::string m_imagePath;
};

}  // namespace View
}  // namespace VLRender
