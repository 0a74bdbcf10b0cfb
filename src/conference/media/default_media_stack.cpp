/*
 * Builds the GStreamer media stack from the server settings text. A missing or malformed setting
 * leaves its feature off or its default in place, since the Qt JSON calls give empty values
 * instead of failing.
 */
#include "conference/media/default_media_stack.h"

#include "conference/gst/gst_media_stack.h"
#include "util/server_settings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace velorin::conference::media {

namespace {

// "videoTestColor" ("#rrggbb"): the picture sent in place of a missing camera.
std::optional<uint32_t> test_colour(const QJsonObject& settings) {
    const QString text = settings.value("videoTestColor").toString();
    static const QRegularExpression kForm("^#[0-9a-fA-F]{6}$");
    // The form is checked before the conversion, so exactly six hex digits reach toUInt: "#ff8000"
    // gives 0xff8000.
    if (!kForm.match(text).hasMatch()) return std::nullopt;
    return text.mid(1).toUInt(nullptr, 16);
}

}  // namespace

std::shared_ptr<media_stack> default_media_stack() {
    const QJsonObject settings =
        QJsonDocument::fromJson(mardusk::velorin::util::read_server_config_text().toUtf8())
            .object();
    gst::gst_media_settings chosen;
    chosen.test_sources.picture_colour = test_colour(settings);
    chosen.test_sources.tone = settings.value("audioTestTone").toBool();
    // Zero, a negative number or a value that is no number keeps the default link_timeout.
    if (const int timeout = settings.value("conferenceTimeoutMs").toInt(); timeout > 0)
        chosen.link_timeout = std::chrono::milliseconds(timeout);
    return std::make_shared<gst::gst_media_stack>(chosen);
}

}  // namespace velorin::conference::media
