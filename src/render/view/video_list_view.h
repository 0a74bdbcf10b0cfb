#pragma once

#include "render/view/base_view.h"

#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace VLRender::View {

class AvatarVideoView;

// The participants of the video conference: the main one large above a centred strip of the
// others, laid out anew every frame. The GUI thread draws and chooses the main participant while
// the conference's threads add, find and remove participants: the list lock guards the list and
// the main user id for every walk over them.
class VideoListView : public BaseView {
public:
    // The strip's cells are this fraction of the view's height (or narrower when they would not
    // fit side by side).
    static constexpr float kThumbnailShare = 0.25f;

    explicit VideoListView(std::shared_ptr<Context> context);

    // Lays every participant out and draws it; participants removed since the last frame are
    // dropped after the pass.
    void draw(const Transform& world) override;

    // The first participant added is the main one.
    std::shared_ptr<AvatarVideoView> addAvatarVideoView(const std::string& userId, int width,
                                                        int height);
    std::shared_ptr<AvatarVideoView> findAvatarVideoView(const std::string& userId) const;
    // Marks the participant removed; it leaves the list at the next draw. When it was the main
    // one, the first participant still present becomes main.
    void removeAvatarVideoView(const std::string& userId);
    // A point strictly inside a participant's laid-out video makes it the main one.
    void selectVideoAt(int x, int y);
    void releaseAllFrames();
    // The transform that places the participant's video in this view.
    void layoutVideos(Transform& out, const std::shared_ptr<AvatarVideoView>& view) const;

    std::string getMainUserId() const;

private:
    void layoutLocked(Transform& out, const AvatarVideoView& view) const;

    std::list<std::shared_ptr<AvatarVideoView>> m_views;
    std::string m_mainUserId;
    mutable std::mutex m_listMutex;
};

}  // namespace VLRender::View
