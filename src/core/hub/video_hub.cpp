/*
 * Maps text ids to weak source pointers under one mutex, and delivers each frame through a strong
 * pointer that is taken under the lock and used after it is released.
 */
#include "core/hub/video_hub.h"

#include "core/hub/channel_board.h"
#include "core/log/logger.h"
#include "render/media/video_source.h"

namespace VLCore {

namespace {

std::shared_ptr<Log::Logger> boardLogger() {
    const auto board = getChannelBoard();
    return board ? board->getLogger() : nullptr;
}

}  // namespace

void VideoHub::registerVideo(const std::string& id,
                             std::weak_ptr<VLRender::Media::VideoSource> source) {
    if (const auto logger = boardLogger()) logger->info("register video for id:%s\n", id.c_str());
    std::lock_guard<std::mutex> guard(m_mutex);
    m_targets[id] = std::move(source);
}

void VideoHub::removeVideo(const std::string& id, VLRender::Media::VideoSource* source) {
    if (const auto logger = boardLogger()) logger->info("remove video for id:%s\n", id.c_str());
    std::lock_guard<std::mutex> guard(m_mutex);
    const auto found = m_targets.find(id);
    // When a newer view has taken over the id, the stored source differs from the caller's pointer
    // and its entry stays.
    if (found != m_targets.end() && found->second.lock().get() == source) m_targets.erase(found);
}

bool VideoHub::pushFrame(const std::string& id, const VLRender::Media::FrameData& picture) {
    std::shared_ptr<VLRender::Media::VideoSource> source;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        const auto found = m_targets.find(id);
        // The strong pointer keeps the source alive through its pushFrame() even if the view lets
        // go meanwhile.
        if (found != m_targets.end()) source = found->second.lock();
    }
    if (!source) return false;
    source->pushFrame(picture);
    return true;
}

}  // namespace VLCore
