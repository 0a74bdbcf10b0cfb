/*
 * Plays one RTMP stream through a player made by the media stack and logs what the player reports.
 * Construction settles the stack and the layout, start() makes the player with this object as its
 * event receiver, and stop() ends and drops it. Whether m_player is set is the only record of
 * playing.
 */
#include "conference/rtmp_pull.h"

#include "conference/media/default_media_stack.h"
#include "conference/media/media_stack.h"

#include <QDebug>

namespace velorin::conference {

rtmp_pull::rtmp_pull(const std::string& layoutPath, std::shared_ptr<media::media_stack> stack)
    : m_stack(stack ? std::move(stack) : media::default_media_stack()) {
    // Without a path layout() stays null; with a path that cannot be opened it gives an empty
    // layout object instead.
    if (layoutPath.empty()) return;
    m_layout = std::make_unique<stream_layout>();
    m_layout->load_layout(layoutPath);
}

rtmp_pull::~rtmp_pull() {
    stop();
}

void rtmp_pull::start(const std::string& url) {
    if (m_player) return;
    m_player = m_stack->createRtmpPlayer(this);
    // A failed creation leaves m_player empty, so a later start() tries again.
    if (!m_player) return;
    // Set before startPlay so that the first pictures already find it. It captures the bare this,
    // so the player must be stopped before this object goes.
    m_player->setFrameCallback(
        [this](const uint8_t* data, int width, int height, int yStride, int uStride, int vStride) {
            on_yuv_frame(data, width, height, yStride, uStride, vStride);
        });
    m_player->startPlay(url, 0);
}

void rtmp_pull::stop() {
    if (!m_player) return;
    m_player->stopPlay();
    m_player.reset();
}

void rtmp_pull::on_play_ok() {
    qDebug() << "rtmp play ok";
}

void rtmp_pull::on_status(int cacheTime, int bitrate) {
    qDebug().nospace() << "rtmp player status cachetime = " << cacheTime
                       << " curBitrate = " << bitrate;
}

void rtmp_pull::on_cache(int time) {
    qDebug().nospace() << "rtmp player cache = " << time;
}

void rtmp_pull::on_closed(int code) {
    qDebug().nospace() << "rtmp player closed = " << code;
}

void rtmp_pull::on_yuv_frame(const uint8_t*, int width, int height, int yStride, int uStride,
                             int vStride) {
    qDebug().nospace() << "yuv call back width = " << width << " height = " << height
                       << "stridey = " << yStride << " strideu = " << uStride
                       << "stridev = " << vStride;
}

}  // namespace velorin::conference
