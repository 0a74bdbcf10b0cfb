/*
 * Keeps the memory of decoded pictures near a limit by dropping those not shown for longest. Each
 * PictureCharge adds its bytes to a shared counter and takes them off when it ends; PictureBudget
 * compares that counter with its limit. beginFrame starts a new frame count, shown moves a source
 * to the front of the list, and evict drops sources from the back. fitBox works ahead of this,
 * shrinking the decode size so that the pictures on view fit together.
 */
#include "render/media/picture_budget.h"

#include "render/media/frame.h"
#include "render/media/image_source.h"

#include <algorithm>
#include <cmath>

namespace VLRender::Media {

PictureCharge::PictureCharge(std::shared_ptr<std::atomic<size_t>> held, size_t bytes)
    : m_held(std::move(held)), m_bytes(bytes) {
    if (m_held) m_held->fetch_add(m_bytes);
}

// The moved-from charge is left without a counter, so its destructor subtracts nothing.
PictureCharge::PictureCharge(PictureCharge&& other) noexcept
    : m_held(std::move(other.m_held)), m_bytes(std::exchange(other.m_bytes, 0)) {}

PictureCharge& PictureCharge::operator=(PictureCharge&& other) noexcept {
    if (this != &other) {
        // The bytes held so far are given back first, or they would stay counted for good.
        settle();
        m_held = std::move(other.m_held);
        m_bytes = std::exchange(other.m_bytes, 0);
    }
    return *this;
}

PictureCharge::~PictureCharge() {
    settle();
}

void PictureCharge::settle() {
    if (m_held) m_held->fetch_sub(m_bytes);
    m_held.reset();
    m_bytes = 0;
}

// Counts four bytes a pixel whatever the frame's format: 4000 x 3000 gives 48,000,000.
size_t PictureBudget::bytesOf(const Frame& picture) {
    return static_cast<size_t>(picture.getWidth()) * static_cast<size_t>(picture.getHeight()) * 4;
}

void PictureBudget::beginFrame() {
    // The last frame's count is kept because the current one is incomplete until the frame ends;
    // fitBox uses the larger.
    m_shownLastFrame = m_shownThisFrame;
    m_shownThisFrame = 0;
    ++m_frame;
    evict();
}

void PictureBudget::shown(const std::shared_ptr<ImageSource>& source) {
    const ImageSource* key = source.get();
    const auto found = m_index.find(key);
    if (found == m_index.end()) {
        m_entries.push_front({source, key, m_frame});
        m_index.emplace(key, m_entries.begin());
        ++m_shownThisFrame;
        if (m_entries.size() >= m_sweepAt) forgetGone();
    } else {
        const auto entry = found->second;
        // A source shown several times in one frame counts once.
        if (entry->frame != m_frame) ++m_shownThisFrame;
        entry->frame = m_frame;
        // A source not made with make_shared may take the place of one gone.
        if (entry->source.expired()) entry->source = source;
        // Splicing moves the node without invalidating iterators, so the one in m_index stays
        // good.
        m_entries.splice(m_entries.begin(), m_entries, entry);
    }
    evict();
}

std::pair<int, int> PictureBudget::fitBox(std::pair<int, int> box) const {
    const size_t pictures = std::max({m_shownLastFrame, m_shownThisFrame, size_t{1}});
    const double bytes = 4.0 * box.first * box.second * static_cast<double>(pictures);
    if (bytes <= static_cast<double>(m_limit)) return box;
    // Both sides shrink by the square root because bytes grow with area. With a limit of
    // 64,000,000, sixteen pictures of 2000 x 2000 need 256,000,000, so the scale is 0.5 and the
    // box 1000 x 1000.
    const double scale = std::sqrt(static_cast<double>(m_limit) / bytes);
    const auto side = [scale](int length) {
        return std::max(1, static_cast<int>(std::floor(length * scale)));
    };
    return {side(box.first), side(box.second)};
}

void PictureBudget::evict() {
    // Sources shown in this frame or the one before are spared, even if the limit stays exceeded:
    // in frame 10 only those last shown in frame 8 or earlier can go. The counter is read again
    // after each drop.
    while (m_held->load() > m_limit && !m_entries.empty() && m_entries.back().frame + 1 < m_frame) {
        const auto oldest = m_entries.back().source.lock();
        m_index.erase(m_entries.back().key);
        m_entries.pop_back();
        if (oldest) oldest->dropPicture();
    }
}

void PictureBudget::forgetGone() {
    for (auto entry = m_entries.begin(); entry != m_entries.end();) {
        if (entry->source.expired()) {
            m_index.erase(entry->key);
            entry = m_entries.erase(entry);
        } else {
            ++entry;
        }
    }
    // Waiting until the list has doubled keeps sweeps rare: with 100 entries left the next comes
    // at 200, or at kFirstSweep if that is larger.
    m_sweepAt = std::max(kFirstSweep, 2 * m_entries.size());
}

}  // namespace VLRender::Media
