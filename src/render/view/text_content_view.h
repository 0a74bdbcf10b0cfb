#pragma once

#include "render/view/base_view.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace VLCore::DataModel {
class BaseWidget;
class TextWidget;
}  // namespace VLCore::DataModel

namespace VLRender {

class ImageElement;

namespace View {

// The picture of a text block. The application renders every block into a PNG in the engine's
// cache folder, named by the block's content; this view finds that file, asks the application
// for it while it is missing, and shows it. The block's content may be updated from the
// executor thread while the render thread draws.
class TextContentView : public BaseView {
public:
    explicit TextContentView(std::shared_ptr<Context> context);
    ~TextContentView() override;

    // The picture's file name: the lower-case MD5 of text, text colour, background colour and
    // decimal font size, joined without separators, then ".png". Blocks of equal content share it.
    static std::string pictureName(const std::string& text, const std::string& textColor,
                                   const std::string& bgColor, int fontSize);

    // Keeps the widget when it is a text block (empty otherwise); true.
    bool bindWidget(const std::shared_ptr<VLCore::DataModel::BaseWidget>& widget);
    std::shared_ptr<VLCore::DataModel::TextWidget> getTextWidget() const { return m_widget; }
    // The bound block follows the view.
    void setBounds(const VLCore::Rect& bounds) override;
    // Looks for the picture until it was loaded.
    void draw(const Transform& world) override;

    // Loads the picture when its file exists, else asks the application to render it (once per
    // content: the request is not repeated on every frame while the file is missing).
    void refreshPicture();
    // False when no element could be made; true otherwise, even when the file did not decode
    // (the old picture then stays and the next draw tries again).
    bool loadPicture(const std::string& path);
    // New content for the block; with pictureReady false the next draw finds its picture anew.
    void updateText(const std::string& bgColor, const std::string& textColor,
                    const std::string& text, int fontSize, bool pictureReady);

    bool isPictureReady() const { return m_pictureReady.load(); }
    std::shared_ptr<ImageElement> getImageElement() const { return m_imageElement; }

private:
    std::atomic<bool> m_pictureReady{false};
    std::shared_ptr<ImageElement> m_imageElement;
    std::shared_ptr<VLCore::DataModel::TextWidget> m_widget;
    // Guards the block's content, which updates reach from the executor thread.
    std::mutex m_contentMutex;
    // The name the application was last asked to render.
    std::string m_requestedName;
};

}  // namespace View
}  // namespace VLRender
