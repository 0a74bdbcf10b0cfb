#include "render/media/picture_budget.h"

#include "render/media/image_source.h"

namespace VLRender::Media {

namespace {

bool sameSource(const std::weak_ptr<ImageSource>& a, const std::weak_ptr<ImageSource>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

void PictureBudget::shown(const std::shared_ptr<ImageSource>& source) {
    const std::weak_ptr<ImageSource> key = source;
    for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
        if (sameSource(entry->source, key)) {
            m_entries.splice(m_entries.begin(), m_entries, entry);
            break;
        }
    }
    if (m_entries.empty() || !sameSource(m_entries.front().source, key))
        m_entries.push_front({key, 0});
    m_entries.front().bytes = source->getPictureBytes();

    // Sources gone or holding no picture any more count for nothing.
    size_t held = 0;
    for (auto entry = m_entries.begin(); entry != m_entries.end();) {
        const auto alive = entry->source.lock();
        if (!alive || alive->getPictureBytes() == 0) {
            entry = m_entries.erase(entry);
            continue;
        }
        entry->bytes = alive->getPictureBytes();
        held += entry->bytes;
        ++entry;
    }
    while (held > m_limit && m_entries.size() > 1) {
        if (const auto oldest = m_entries.back().source.lock()) oldest->dropPicture();
        held -= m_entries.back().bytes;
        m_entries.pop_back();
    }
}

size_t PictureBudget::heldBytes() const {
    size_t held = 0;
    for (const auto& entry : m_entries) held += entry.bytes;
    return held;
}

}  // namespace VLRender::Media
