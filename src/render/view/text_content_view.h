#pragma once

#include "render/view/base_view.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace VLCore::DataModel {
class BaseWidget;
class TextWidget;
}  // namespace VLCore::DataModel

namespace VLRender {

class ImageElement;

namespace Media {
class ImageSource;
}

namespace View {

// The picture of a text block. The application renders every block into a PNG in the engine's
// cache folder, named by the block's content; this view finds that file, asks the application
// for it while it is missing, and shows it once decoded off the drawing thread, under the
// context's picture budget (the previous content's picture stays until then). The block's
// content may be updated from the executor thread while the render thread draws.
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
    // Looks for the picture until it was loaded, and keeps the one shown in the budget.
    void draw(const Transform& world) override;

    // Any thread: some block's picture was written. A view whose file was missing looks again.
    static void pictureWritten();
    // Loads the picture when its file exists, else asks the application to render it (once per
    // content). While the file is missing it is looked for again only after a new content or a
    // notice of a written picture, never on every frame.
    void refreshPicture();
    // Asks for the file's picture, or shows it once it came; false without a block or context.
    // A file that does not decode leaves the old picture, and is tried again once it changed.
    bool loadPicture(const std::string& path);
    // New content for the block; with pictureReady false the next draw finds its picture anew.
    void updateText(const std::string& bgColor, const std::string& textColor,
                    const std::string& text, int fontSize, bool pictureReady);

    bool isPictureReady() const { return m_pictureReady.load(); }
    std::shared_ptr<ImageElement> getImageElement() const { return m_imageElement; }

private:
    // One frame of the source's picture: a picture that came is shown, and one the budget
    // dropped shows nothing until it came again.
    void follow(std::shared_ptr<Media::ImageSource> source);

    std::atomic<bool> m_pictureReady{false};
    // The picture the element shows, and the one of new content decoded meanwhile.
    std::shared_ptr<Media::ImageSource> m_shown;
    std::shared_ptr<Media::ImageSource> m_next;
    // The size and time of the file m_next was made for, to try a failed file again when changed.
    std::pair<uintmax_t, int64_t> m_nextStamp{0, 0};
    std::shared_ptr<ImageElement> m_imageElement;
    std::shared_ptr<VLCore::DataModel::TextWidget> m_widget;
    // Guards the block's content, which updates reach from the executor thread.
    std::mutex m_contentMutex;
    // The name the application was last asked to render.
    std::string m_requestedName;
    // The name whose file was missing at the last look, and the count of written pictures then.
    std::string m_missingName;
    uint64_t m_noticesSeen = 0;
};

}  // namespace View
}  // namespace VLRender
