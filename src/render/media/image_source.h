#pragma once

#include "render/media/base_source.h"

#include <cstddef>
#include <memory>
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
    // GL thread. A picture held (state 4, or 5 while decoded again) goes back to its file (state
    // 2) and is decoded again when asked; the frame drawn so far is released.
    void dropPicture();
    // The memory the decoded picture holds (as a texture, four bytes a pixel); 0 without one.
    size_t getPictureBytes() const;

private:
    std::shared_ptr<GLRGBAFrame> m_frame;
    std::shared_ptr<PendingPicture> m_pending;
    std::pair<int, int> m_decodeBox{0, 0};
};

}  // namespace VLRender::Media
