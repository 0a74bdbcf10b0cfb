#pragma once

#include "render/media/base_source.h"
#include "render/media/picture_budget.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

namespace VLRender::Media {

class GLRGBAFrame;
class PendingPicture;
class PictureDecodeQueue;

// One decoded image file. Used on the render thread. open decodes at once; a view decodes through
// a queue (decode, then collect in a later frame) and may drop the picture to free its memory.
class ImageSource : public BaseSource {
public:
    // Waiting until bound: a view shows its loading animation for an image it cannot find yet.
    ImageSource();
    // The picture of a local file rather than of a board resource: present from the start.
    explicit ImageSource(std::string file);
    // Hands the frame's GL objects to the GL thread; a decode still waiting is cancelled.
    ~ImageSource() override;

    std::shared_ptr<Frame> getFrame() override;
    // The image; the index is ignored.
    std::shared_ptr<Frame> renderPage(int pageIndex) override;
    // A file that does not decode keeps the previous picture and answers false.
    bool open(const std::string& path) override;
    // GL thread.
    void releaseFrames() override;
    void reload() override;

    // A present file (state 2) is handed to the queue, to be decoded no larger than
    // maxWidth x maxHeight: state 5. A shown picture (state 4) is decoded again so, and stays
    // until the new one came. False, nothing changed, in any other state.
    bool decode(PictureDecodeQueue& queue, int maxWidth, int maxHeight);
    // The size the last decode asked for was bounded by; (0, 0) before any.
    std::pair<int, int> getDecodeBox() const { return m_decodeBox; }
    // In state 5, once the queue delivered: the picture (state 4) or the failure (state 3); true
    // when the state changed that way.
    bool collect();
    // GL thread. A picture held or asked for (state 4 or 5) goes back to its file (state 2) and
    // is decoded again when asked; the frame drawn so far is released.
    void dropPicture();
    // The memory the decoded picture holds in its budget; 0 without one.
    size_t getPictureBytes() const { return m_charge.getBytes(); }
    // The file the picture is decoded from.
    std::string getFile() const { return m_file.empty() ? getLocalPath() : m_file; }

private:
    const std::string m_file;
    std::shared_ptr<GLRGBAFrame> m_frame;
    PictureCharge m_charge;
    std::shared_ptr<PendingPicture> m_pending;
    std::pair<int, int> m_decodeBox{0, 0};
};

}  // namespace VLRender::Media
