/*
 * Sorts incoming RTP by participant: audio goes to the shared mix, video to a decoder made for
 * each participant that is shown. announce admits a uid, receive then routes its packets, and the
 * first video packet after show makes the decoder through decoder_for. m_lock guards the sets and
 * the decoder map, while the slow work of starting a decoder is done without it.
 */
#include "conference/gst/remote_participants.h"

#include "conference/gst/remote_video.h"
#include "conference/gst/rtp_packet.h"
#include "conference/media/media_event_handler.h"

namespace velorin::conference::gst {

remote_participants::remote_participants(picture_callback pictures,
                                         first_picture_callback firstPictures,
                                         std::function<void(uint32_t uid)> wantKeyframe,
                                         gst_pipeline::error_callback errors)
    : m_pictures(std::move(pictures)),
      m_firstPictures(std::move(firstPictures)),
      m_wantKeyframe(std::move(wantKeyframe)),
      m_errors(std::move(errors)),
      m_heard(m_errors) {}

remote_participants::~remote_participants() {
    clear();
}

bool remote_participants::start() {
    return m_heard.start();
}

// False both for a uid already announced and when the limit kMaxParticipants is reached.
bool remote_participants::announce(uint32_t uid) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_announced.size() >= kMaxParticipants) return false;
    return m_announced.insert(uid).second;
}

bool remote_participants::knows(uint32_t uid) const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_announced.count(uid) > 0;
}

bool remote_participants::forget(uint32_t uid) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_announced.erase(uid)) return false;
        m_shown.erase(uid);
        // Forgotten with the uid, so a participant announced again gets a new try at a decoder.
        m_failedVideos.erase(uid);
    }
    // Called without m_lock, which drop_video takes itself; locking it twice on one thread would
    // block.
    drop_video(uid);
    m_heard.remove(uid);
    return true;
}

void remote_participants::clear() {
    std::set<uint32_t> announced;
    std::map<uint32_t, std::shared_ptr<remote_video>> videos;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        announced.swap(m_announced);
        videos.swap(m_videos);
        m_shown.clear();
        m_failedVideos.clear();
    }
    // The decoders' threads end here, outside the lock.
    videos.clear();
    for (const uint32_t uid : announced) m_heard.remove(uid);
}

void remote_participants::receive(uint32_t uid, int payloadType, const uint8_t* data, size_t size) {
    // Only participants the relay announced are heard.
    if (!knows(uid)) return;
    if (payloadType == kAudioPayloadType)
        m_heard.push(uid, data, size);
    else if (payloadType == kVideoPayloadType)
        if (const auto decoder = decoder_for(uid)) decoder->push(data, size);
}

// Returns the running decoder or makes one. Null means the packet is dropped: the participant is
// not shown, its decoder failed to start, or kMaxShownVideos are decoding.
std::shared_ptr<remote_video> remote_participants::decoder_for(uint32_t uid) {
    std::shared_ptr<remote_video> broken;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const auto found = m_videos.find(uid);
        if (found != m_videos.end()) {
            if (!found->second->failed()) return found->second;
            // Moved out rather than destroyed here. broken is declared ahead of the lock, so on
            // the early return below it also ends after the unlock.
            broken = std::move(found->second);
            m_videos.erase(found);
        }
        if (!m_shown.count(uid) || m_failedVideos.count(uid) || m_videos.size() >= kMaxShownVideos)
            return nullptr;
    }
    // A decoder that gave up on the stream ends here, on the relay's thread, outside the lock.
    broken.reset();
    auto made = std::make_shared<remote_video>(
        [this, uid](const media::video_frame& frame) { m_pictures(uid, frame); },
        [this, uid](int width, int height) { m_firstPictures(uid, width, height); },
        [this, uid] { m_wantKeyframe(uid); });
    const bool started = made->start();
    std::lock_guard<std::mutex> hold(m_lock);
    if (!started) {
        // A decoder that cannot start is not tried again for this uid until forget or clear; one
        // that fails later, while running, is replaced above.
        m_failedVideos.insert(uid);
        return nullptr;
    }
    // Hidden meanwhile: the caller's reference is the last, and the decoder ends with it.
    if (m_shown.count(uid) && m_announced.count(uid)) m_videos[uid] = made;
    return made;
}

void remote_participants::show(uint32_t uid, bool shown) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (shown) {
            // Only a mark: the decoder is made when the next video packet arrives.
            m_shown.insert(uid);
            return;
        }
        m_shown.erase(uid);
    }
    drop_video(uid);
}

void remote_participants::video_stopped(uint32_t uid) {
    // m_shown keeps the uid, so the picture returns with the next video packet without another
    // show.
    drop_video(uid);
}

void remote_participants::drop_video(uint32_t uid) {
    std::shared_ptr<remote_video> gone;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const auto found = m_videos.find(uid);
        if (found == m_videos.end()) return;
        gone = std::move(found->second);
        m_videos.erase(found);
    }
    // Ends its threads unless the relay's thread is pushing into it right now, which then does.
    gone.reset();
}

std::vector<media::speaker_volume> remote_participants::volumes(
    std::chrono::milliseconds fresh) const {
    return m_heard.volumes(fresh);
}

// Pictures are 0 while no decoder exists. m_lock is released before the mix is asked, which has a
// lock of its own.
remote_participants::received remote_participants::counts(uint32_t uid) const {
    received counted;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const auto found = m_videos.find(uid);
        if (found != m_videos.end()) counted.pictures = found->second->pictures();
    }
    counted.audio = m_heard.counts(uid);
    return counted;
}

remote_participants::decoders remote_participants::decoding() const {
    decoders alive;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        alive.videos = m_videos.size();
    }
    alive.heard = m_heard.heard();
    return alive;
}

}  // namespace velorin::conference::gst
