#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace VLRender::Media {
struct FrameData;
class VideoSource;
}  // namespace VLRender::Media

namespace VLCore {

// Routes decoded video pictures to the sources of the views that show them, by a text id the
// view registers. The hub does not own the sources: a view that goes away stops receiving
// pictures. Registration runs on the GUI thread, pushes on the video threads.
class VideoHub {
public:
    // Replaces an earlier source of the same id.
    void registerVideo(const std::string& id, std::weak_ptr<VLRender::Media::VideoSource> source);
    // Only while the id still leads to that source.
    void removeVideo(const std::string& id, VLRender::Media::VideoSource* source);
    // Hands the picture to the id's source outside the lock; dropped (false) for an unknown id
    // or a source that is gone.
    bool pushFrame(const std::string& id, const VLRender::Media::FrameData& picture);

private:
    std::map<std::string, std::weak_ptr<VLRender::Media::VideoSource>> m_targets;
    std::mutex m_mutex;
};

}  // namespace VLCore
