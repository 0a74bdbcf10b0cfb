/*
 * Places conference videos in one large area and a strip of cells below it, computing positions
 * from the list order, the main user id and the view's bounds. Drawing and picking share
 * layoutLocked, so a point is tested against the same geometry that is drawn. Removal takes two
 * steps: a participant is first marked, then dropped by the next draw. The public methods that
 * touch the list or the main id take the list lock, so none of them may be called while it is
 * held.
 */
#include "render/view/video_list_view.h"

#include "render/view/avatar_video_view.h"

#include <vector>

namespace VLRender::View {

VideoListView::VideoListView(std::shared_ptr<Context> context) : BaseView(std::move(context)) {}

void VideoListView::draw(const Transform& world) {
    std::lock_guard<std::mutex> guard(m_listMutex);
    // Erasing from the list inside the loop would invalidate its iterator, so leaving views are
    // collected and dropped afterwards. They still count in this pass's layout, and the strip
    // closes up on the following frame.
    std::vector<std::shared_ptr<AvatarVideoView>> removed;
    for (const auto& view : m_views) {
        Transform placed;
        layoutLocked(placed, *view);
        view->setLayoutTransform(placed.getMatrix());
        if (view->getState() == kRemoved)
            removed.push_back(view);
        else
            view->render(world);
    }
    for (const auto& view : removed) m_views.remove(view);
}

std::shared_ptr<AvatarVideoView> VideoListView::addAvatarVideoView(const std::string& userId,
                                                                   int width, int height) {
    auto view = std::make_shared<AvatarVideoView>(userId, width, height, getContext());
    std::lock_guard<std::mutex> guard(m_listMutex);
    // Views marked removed wait for the next frame to leave: they do not count as present.
    bool anyPresent = false;
    for (const auto& listed : m_views) anyPresent = anyPresent || listed->getState() != kRemoved;
    if (!anyPresent) m_mainUserId = userId;
    // The view gets this parent but is kept in m_views and not passed to addSubview; draw renders
    // it from there.
    view->setParent(this);
    view->setBounds(
        VLCore::Rect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)));
    view->setVideoSize(width, height);
    m_views.push_back(view);
    return view;
}

std::shared_ptr<AvatarVideoView> VideoListView::findAvatarVideoView(
    const std::string& userId) const {
    std::lock_guard<std::mutex> guard(m_listMutex);
    for (const auto& view : m_views)
        if (view->getUserId() == userId) return view;
    return nullptr;
}

void VideoListView::removeAvatarVideoView(const std::string& userId) {
    std::lock_guard<std::mutex> guard(m_listMutex);
    std::shared_ptr<AvatarVideoView> leaving;
    for (const auto& view : m_views) {
        if (view->getUserId() == userId) {
            leaving = view;
            break;
        }
    }
    if (!leaving) return;
    leaving->remove();
    if (userId != m_mainUserId) return;
    // The departed main participant may be the list's first entry: the first one still present
    // takes its place, so the large area never stays empty while others are connected.
    m_mainUserId.clear();
    // With nobody left the id stays empty, and the next participant added becomes the main one.
    for (const auto& view : m_views) {
        if (view->getState() != kRemoved) {
            m_mainUserId = view->getUserId();
            break;
        }
    }
}

void VideoListView::selectVideoAt(int x, int y) {
    std::lock_guard<std::mutex> guard(m_listMutex);
    for (const auto& view : m_views) {
        if (view->getState() == kRemoved) continue;
        Transform placed;
        // Computed afresh, because the list or the main id may have changed since the last draw
        // set the views' layout transforms.
        layoutLocked(placed, *view);
        const VLCore::Rect area = view->getBounds().transformed(placed.getMatrix());
        if (area.contains(static_cast<float>(x), static_cast<float>(y))) {
            m_mainUserId = view->getUserId();
            invalidate(true);
            return;
        }
    }
}

void VideoListView::releaseAllFrames() {
    std::lock_guard<std::mutex> guard(m_listMutex);
    for (const auto& view : m_views) view->releaseVideoFrames();
}

void VideoListView::layoutVideos(Transform& out,
                                 const std::shared_ptr<AvatarVideoView>& view) const {
    std::lock_guard<std::mutex> guard(m_listMutex);
    layoutLocked(out, *view);
}

// Returns a copy, since another thread may change the id as soon as the lock is released.
std::string VideoListView::getMainUserId() const {
    std::lock_guard<std::mutex> guard(m_listMutex);
    return m_mainUserId;
}

// The caller must hold m_listMutex: the walk below reads the list and the main id without locking.
void VideoListView::layoutLocked(Transform& out, const AvatarVideoView& view) const {
    const float listWidth = m_bounds.width();
    const float listHeight = m_bounds.height();
    // Views marked removed still hold their cell until the frame that drops them.
    const int others = static_cast<int>(m_views.size()) - 1;
    // In a 1000 by 800 view a cell is 200. Three others take 600, so the strip starts at 200; six
    // would need 1200, so the cell shrinks to 1000 / 6, about 166.7, and the strip starts at 0.
    // With no others the comparison fails for a non-negative width, which avoids dividing by zero.
    float cell = listHeight * kThumbnailShare;
    if (static_cast<float>(others) * cell > listWidth)
        cell = listWidth / static_cast<float>(others);
    const auto stripLeft = static_cast<float>(static_cast<double>(listWidth) * 0.5 -
                                              static_cast<double>(others) * cell * 0.5);
    out.setIdentity();
    const VLCore::Rect& video = view.getBounds();
    // A video without a size keeps the identity transform; going on could divide by zero.
    if (video.width() <= 0.0f || video.height() <= 0.0f) return;

    if (view.getUserId() == m_mainUserId) {
        // With a height of 800 and a cell of 200 the area is 600 high. A 1280 by 720 video first
        // gets k = 0.833 and would be 1067 wide, so a list width of 1000 lowers k to 0.78125; the
        // video is then 562.5 high with 18.75 left above it.
        const auto area = static_cast<float>(static_cast<int>(listHeight - cell));
        float k = area / video.height();
        // A landscape video is also fitted to the width; a portrait one only to the height.
        if (video.width() >= video.height() && video.width() * k > listWidth)
            k = listWidth / video.width();
        out.scale(k, k);
        out.translate((listWidth - video.width() * k) * 0.5f, (area - video.height() * k) * 0.5f);
        return;
    }
    // The cell number counts the listed views before this one without the main participant,
    // wherever that one stands: with A, B, C and B as main, A gets 0 and C gets 1.
    int index = 0;
    for (const auto& listed : m_views) {
        if (listed->getUserId() == view.getUserId()) break;
        if (listed->getUserId() != m_mainUserId) ++index;
    }
    float k = 0.0f;
    float offset = 0.0f;
    // The longer side fills the cell. At a cell of 200 a 480 by 640 video gets k = 0.3125, is 150
    // wide and moves right by 50; a square one takes the second branch with an offset of 0.
    if (video.width() > video.height()) {
        k = cell / video.width();
    } else {
        // A portrait video stands against the right edge of its cell.
        k = cell / video.height();
        offset = (1.0f - video.width() / video.height()) * cell;
    }
    out.scale(k, k);
    out.translate(static_cast<float>(index) * cell + stripLeft + offset, listHeight - cell);
}

}  // namespace VLRender::View
