#pragma once

#include <cstddef>
#include <memory>
#include <mutex>

namespace VLRender::Media {

// Keeps the one pixel buffer a frame gave back, so that the next picture of the same size is
// drawn into it instead of into fresh memory: a new full-page buffer costs a page fault per 4 KB
// touched, more than drawing the page. Frames give back on the GL thread while the source takes
// on the render thread.
class PixelBufferPool {
public:
    // The kept buffer when it holds exactly `bytes`, else a new one.
    std::unique_ptr<char[]> take(size_t bytes);
    // Keeps the buffer in place of the one kept before.
    void giveBack(std::unique_ptr<char[]> buffer, size_t bytes);

private:
    std::mutex m_lock;
    std::unique_ptr<char[]> m_buffer;
    size_t m_bytes = 0;
};

}  // namespace VLRender::Media
