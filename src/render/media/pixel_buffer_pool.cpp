/*
 * Recycles a single pixel buffer: giveBack() stores it with its size, and take() hands it out
 * again only on an exact match, otherwise allocating outside the lock.
 */
#include "render/media/pixel_buffer_pool.h"

namespace VLRender::Media {

std::unique_ptr<char[]> PixelBufferPool::take(size_t bytes) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_buffer && m_bytes == bytes) {
            m_bytes = 0;
            return std::move(m_buffer);
        }
    }
    // The new bytes are unset, so a caller must write them before reading.
    return std::unique_ptr<char[]>(new char[bytes]);
}

void PixelBufferPool::giveBack(std::unique_ptr<char[]> buffer, size_t bytes) {
    if (!buffer) return;
    std::unique_ptr<char[]> replaced;  // freed after the lock is let go
    std::lock_guard<std::mutex> guard(m_lock);
    replaced = std::move(m_buffer);
    m_buffer = std::move(buffer);
    m_bytes = bytes;
}

}  // namespace VLRender::Media
