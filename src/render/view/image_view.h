#pragma once

#include "render/view/widget_view.h"

namespace VLRender {

class ImageElement;

namespace Media {
class ImageSource;
}

namespace View {

// The view of an image widget: its picture, decoded off the render thread once the file is there
// and drawn from the first frame after it came, under the widget's annotation view. The loading
// view shows until then, or the failure picture when the file cannot be had. The picture is held
// at most at the size of the board's screen (decoded again when the screen grows well past it),
// under the context's picture budget (stepPicture): smaller when the pictures of one screen would
// not fit it together, and dropped when others were shown more recently, to be decoded again when
// this view is drawn again.
class ImageView : public WidgetView {
public:
    explicit ImageView(std::shared_ptr<Context> context);
    ~ImageView() override;

    // Binds the image source to the widget's resource; false only when the widget is missing.
    bool bindWidget(std::shared_ptr<VLCore::DataModel::BaseWidget> widget) override;
    std::shared_ptr<VLCore::DataModel::BaseWidget> getWidget() const override { return m_widget; }
    int getWidgetKind() const override { return kWidgetImage; }
    std::string getResourcePath() const override;
    std::string getResourceId() const override;
    std::string getResourceName() const override;
    void setBounds(const VLCore::Rect& bounds) override;
    // Asks for the picture of a file that became present, shows it once delivered, or shows the
    // failure, then draws; never waits for a decode.
    void draw(const Transform& world) override;

    std::shared_ptr<Media::ImageSource> getSource() const { return m_source; }
    std::shared_ptr<ImageElement> getImageElement() const { return m_imageElement; }

private:
    // Gives the element (made at the first picture) the source's frame; false when no element
    // can be made.
    bool showPicture();

    std::shared_ptr<VLCore::DataModel::BaseWidget> m_widget;
    std::shared_ptr<Media::ImageSource> m_source;
    std::shared_ptr<ImageElement> m_imageElement;
};

}  // namespace View
}  // namespace VLRender
