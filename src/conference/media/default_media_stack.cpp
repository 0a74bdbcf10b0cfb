#include "conference/media/default_media_stack.h"

#include "conference/gst/gst_media_stack.h"
#include "util/server_settings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace velorin::conference::media {

namespace {

// "videoTestColor" of "velorin.json" ("#rrggbb"): the picture sent in place of a missing camera.
std::optional<uint32_t> test_colour() {
    const QString text =
        QJsonDocument::fromJson(mardusk::velorin::util::read_server_config_text().toUtf8())
            .object()
            .value("videoTestColor")
            .toString();
    static const QRegularExpression kForm("^#[0-9a-fA-F]{6}$");
    if (!kForm.match(text).hasMatch()) return std::nullopt;
    return text.mid(1).toUInt(nullptr, 16);
}

}  // namespace

std::shared_ptr<media_stack> default_media_stack() {
    return std::make_shared<gst::gst_media_stack>(test_colour());
}

}  // namespace velorin::conference::media
