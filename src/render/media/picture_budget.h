#pragma once

#include <cstddef>
#include <list>
#include <memory>

namespace VLRender::Media {

class ImageSource;

// Bounds the memory of all decoded pictures of one render context together: when a picture is
// shown and the pictures held exceed the budget, the least recently shown others are dropped back
// to their files (decoded again when shown again). Render thread only.
class PictureBudget {
public:
    static constexpr size_t kDefaultBytes = 256u << 20;

    explicit PictureBudget(size_t bytes = kDefaultBytes) : m_limit(bytes) {}

    void setLimit(size_t bytes) { m_limit = bytes; }
    size_t getLimit() const { return m_limit; }
    // The source's picture was shown: it is the last to be dropped. A picture larger than the
    // whole budget is still shown; the others then go.
    void shown(const std::shared_ptr<ImageSource>& source);
    // What the decoded pictures hold, as of the last picture shown.
    size_t heldBytes() const;

private:
    struct Entry {
        std::weak_ptr<ImageSource> source;
        size_t bytes;
    };

    size_t m_limit;
    // The most recently shown first.
    std::list<Entry> m_entries;
};

}  // namespace VLRender::Media
