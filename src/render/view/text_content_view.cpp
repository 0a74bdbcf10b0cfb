/*
 * Shows a text block as a picture that the application renders into the cache directory. Each draw
 * looks for the file named after the present content, asks the application for it once if it is
 * missing, and loads it when it appears; until then the earlier picture stays. m_next holds the
 * picture being loaded and m_shown the one on display, and follow moves the first into the second.
 * updateText changes the content under the mutex and clears or sets the ready flag that starts
 * this search.
 */
#include "render/view/text_content_view.h"

#include "core/datamodel/text_widget.h"
#include "core/file_path.h"
#include "core/hub/channel_board.h"
#include "core/log/logger.h"
#include "core/md5.h"
#include "io/app_notify.h"
#include "io/velorin_service.h"
#include "render/element_kind.h"
#include "render/image_element.h"
#include "render/media/image_source.h"
#include "render/model_layer.h"
#include "render/view/shown_picture.h"

#include <filesystem>
#include <system_error>

namespace VLRender::View {

namespace {

// The kind of text-block event that asks the application for a picture.
constexpr int kTextBlockNew = 1;

// Counts the pictures the application wrote, in the whole process.
std::atomic<uint64_t> g_picturesWritten{0};

// The error code overload does not throw; a path that cannot be examined counts as missing.
bool fileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// Size and time together tell whether a file was written again. What cannot be read counts as 0,
// so stamps can still be compared.
std::pair<uintmax_t, int64_t> fileStamp(const std::string& path) {
    std::error_code sizeError, timeError;
    const auto size = std::filesystem::file_size(path, sizeError);
    const auto time = std::filesystem::last_write_time(path, timeError);
    return {sizeError ? 0 : size, timeError ? 0 : time.time_since_epoch().count()};
}

}  // namespace

TextContentView::TextContentView(std::shared_ptr<Context> context) : BaseView(std::move(context)) {
    m_imageElement = std::dynamic_pointer_cast<ImageElement>(
        getModelLayer()->createElement(static_cast<int>(ElementKind::Image), m_context));
    if (m_imageElement) getModelLayer()->addElement(m_imageElement);
}

TextContentView::~TextContentView() = default;

// The same content gives the same name, so going back to earlier text finds its file again. For
// "Hi", "#FFFFFF", "#000000" and 24 the hash is taken over "Hi#FFFFFF#00000024". The event to the
// application does not carry the name, so a change in the order of the parts changes which file is
// looked for.
std::string TextContentView::pictureName(const std::string& text, const std::string& textColor,
                                         const std::string& bgColor, int fontSize) {
    return VLCore::textMd5(text + textColor + bgColor + std::to_string(fontSize)) + ".png";
}

// The answer is true even for a widget that is no text widget; m_widget is then null and the view
// looks for no picture.
bool TextContentView::bindWidget(const std::shared_ptr<VLCore::DataModel::BaseWidget>& widget) {
    m_widget = std::dynamic_pointer_cast<VLCore::DataModel::TextWidget>(widget);
    return true;
}

void TextContentView::setBounds(const VLCore::Rect& bounds) {
    BaseView::setBounds(bounds);
    if (m_widget) m_widget->setBounds(bounds);
}

void TextContentView::draw(const Transform& world) {
    if (!m_pictureReady.load()) refreshPicture();
    // Stepping the shown picture in every draw also keeps the budget informed that it is in use,
    // even while a new one loads.
    if (m_shown && m_context) follow(m_shown);
    BaseView::draw(world);
}

void TextContentView::refreshPicture() {
    if (!m_widget) return;
    std::string text, textColor, bgColor;
    int fontSize = 0;
    {
        // Copied under the lock so that the four values belong together; the file work below runs
        // without it.
        std::lock_guard<std::mutex> guard(m_contentMutex);
        text = m_widget->getText();
        textColor = m_widget->getTextColor();
        bgColor = m_widget->getBgColor();
        fontSize = m_widget->getFontSize();
    }
    const std::string name = pictureName(text, textColor, bgColor, fontSize);
    // Read before the file is looked for: a picture written in between raises the count, and the
    // next draw looks again.
    const uint64_t notices = g_picturesWritten.load();
    // Missing at the last look: nothing to look for until some picture was written.
    if (name == m_missingName && notices == m_noticesSeen) return;
    m_noticesSeen = notices;
    const std::string path =
        VLCore::joinPath(VLIO::VelorinService::instance().getConfig("CacheDir"), name);
    if (fileExists(path)) {
        m_missingName.clear();
        loadPicture(path);
        return;
    }
    m_missingName = name;
    // One request per name: later draws may look again after other pictures are written, but do
    // not ask again.
    if (name == m_requestedName) return;
    m_requestedName = name;
    const auto board = VLCore::getChannelBoard();
    if (const auto logger = board ? board->getLogger() : nullptr)
        logger->info("\n   white   md5     %s \n", name.c_str());
    notify_text_block_event(m_widget->getId().str(), text, textColor, bgColor, fontSize,
                            kTextBlockNew, m_widget->getParentId().str());
}

// The count is shared by the process, so one written picture makes each waiting text block look
// once more at its next draw.
void TextContentView::pictureWritten() {
    ++g_picturesWritten;
}

// True means the picture is on its way or already on show, not that it has been decoded.
bool TextContentView::loadPicture(const std::string& path) {
    if (!m_widget || !m_context) return false;
    if (m_shown && m_shown->getFile() == path) {
        // The content came back to the picture shown.
        m_next.reset();
        m_pictureReady.store(true);
        m_requestedName.clear();
        return true;
    }
    const auto stamp = fileStamp(path);
    // A failed picture is tried again just when its file has changed, as when it was first read
    // half written. The stamp is taken before the decode, so a later write shows up as a
    // difference.
    if (!m_next || m_next->getFile() != path ||
        (m_next->getState() == Media::BaseSource::kFailed && stamp != m_nextStamp)) {
        m_next = std::make_shared<Media::ImageSource>(path);
        m_nextStamp = stamp;
    }
    follow(m_next);
    return true;
}

// The source is taken by value on purpose: m_next is moved from below, and a reference to it would
// be left empty.
void TextContentView::follow(std::shared_ptr<Media::ImageSource> source) {
    const auto step = stepPicture(*m_context, source, screenPictureBox());
    // The shown picture has lost its frame, so the element lets go of it too; a loading m_next
    // leaves the old picture alone.
    if (step == PictureStep::kLoading && source == m_shown && m_imageElement)
        m_imageElement->setFrame(nullptr);
    if (step != PictureStep::kDelivered) return;
    if (source == m_next) {
        // A new element for the new content: the block is bound to it.
        const auto layer = getModelLayer();
        auto element = std::dynamic_pointer_cast<ImageElement>(
            layer->createElement(static_cast<int>(ElementKind::Image), m_context));
        // Checked before the old element is removed, so a failed bind leaves the old picture in
        // place.
        if (!element || !element->bindModel(m_widget)) return;
        if (m_imageElement) layer->removeElement(m_imageElement);
        m_imageElement = element;
        layer->addElement(m_imageElement);
        m_imageElement->setBounds(m_bounds);
        m_shown = std::move(m_next);
        m_next.reset();
        m_pictureReady.store(true);
        m_requestedName.clear();
    }
    // Also reached when the shown picture was decoded again for another size: the element stays
    // and just gets the new frame.
    if (m_imageElement) m_imageElement->setFrame(m_shown->getFrame());
}

void TextContentView::updateText(const std::string& bgColor, const std::string& textColor,
                                 const std::string& text, int fontSize, bool pictureReady) {
    if (m_widget) {
        std::lock_guard<std::mutex> guard(m_contentMutex);
        m_widget->setFontSize(fontSize);
        m_widget->setText(text);
        m_widget->setBgColor(bgColor);
        m_widget->setTextColor(textColor);
    }
    // Set after the content, so that a draw that sees false reads the new text. With true the
    // picture on show is kept and no search starts.
    m_pictureReady.store(pictureReady);
}

}  // namespace VLRender::View
