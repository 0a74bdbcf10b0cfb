#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>

namespace VLRender::Media {

class Frame;
class ImageSource;

// What one decoded picture holds, counted in its budget from its decode until the charge goes
// with the picture. Any thread.
class PictureCharge {
public:
    PictureCharge() = default;
    PictureCharge(std::shared_ptr<std::atomic<size_t>> held, size_t bytes);
    PictureCharge(PictureCharge&& other) noexcept;
    PictureCharge& operator=(PictureCharge&& other) noexcept;
    ~PictureCharge();

    size_t getBytes() const { return m_bytes; }

private:
    void settle();

    std::shared_ptr<std::atomic<size_t>> m_held;
    size_t m_bytes = 0;
};

// Bounds the memory of all decoded pictures of one render context together. Every picture is
// charged from its decode, also one delivered to a view not drawn since. When they exceed the
// budget the least recently shown go back to their files (decoded again when shown again), but
// never a picture shown in this frame or the last: pictures of one screen do not evict each
// other. Instead each is decoded smaller, so that as many as the last frame showed fit together.
// Render thread, except charge.
class PictureBudget {
public:
    static constexpr size_t kDefaultBytes = 256u << 20;

    explicit PictureBudget(size_t bytes = kDefaultBytes) : m_limit(bytes) {}

    void setLimit(size_t bytes) { m_limit = bytes; }
    size_t getLimit() const { return m_limit; }
    // What a picture holds as a texture, four bytes a pixel.
    static size_t bytesOf(const Frame& picture);
    // Any thread: the charge for a picture just decoded.
    PictureCharge charge(const Frame& picture) const {
        return PictureCharge(m_held, bytesOf(picture));
    }
    // A frame of the screens begins: the pictures over the budget not shown in the frame that
    // ended go.
    void beginFrame();
    // The source's picture is shown, asked for or decoded in this frame: it is the last to go.
    void shown(const std::shared_ptr<ImageSource>& source);
    // The size a picture shown no larger than box is decoded to fit: the box shrunk, proportions
    // kept, so that the pictures of the last frame, decoded so, fit the budget together.
    std::pair<int, int> fitBox(std::pair<int, int> box) const;
    // What the decoded pictures hold now, delivered or shown.
    size_t heldBytes() const { return m_held->load(); }

private:
    struct Entry {
        std::weak_ptr<ImageSource> source;
        const ImageSource* key;
        // The frame it was last shown in.
        uint64_t frame;
    };
    using Entries = std::list<Entry>;

    void evict();
    void forgetGone();

    size_t m_limit;
    const std::shared_ptr<std::atomic<size_t>> m_held = std::make_shared<std::atomic<size_t>>(0);
    uint64_t m_frame = 1;
    size_t m_shownThisFrame = 0;
    size_t m_shownLastFrame = 0;
    // The most recently shown first. A source is its key as long as the entry lives: its weak
    // reference keeps the memory of a source made with make_shared from being reused.
    Entries m_entries;
    std::unordered_map<const ImageSource*, Entries::iterator> m_index;
    // Entries of sources gone are swept when the list doubled since the last sweep.
    size_t m_sweepAt = kFirstSweep;
    static constexpr size_t kFirstSweep = 64;
};

}  // namespace VLRender::Media
