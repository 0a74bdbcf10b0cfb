/*
 * Turns keyed settings into calls on the media engine. Single values and the members of a JSON
 * object all end in apply, which checks the type and calls the engine, held only weakly.
 */
#include "conference/gst/gst_media_parameters.h"

#include "conference/gst/gst_media_engine.h"

#include <nlohmann/json.hpp>

#include <QDebug>

namespace velorin::conference::gst {

namespace {

using json = nlohmann::json;

constexpr int kInvalidArgument = -2;

// Broken text does not throw: it comes back as a value that is no object, so callers must check
// again.
json object_of(const std::string& text) {
    json parsed = json::parse(text, nullptr, false);
    if (!parsed.is_object()) qWarning() << "media parameters: not a JSON object";
    return parsed;
}

}  // namespace

gst_media_parameters::gst_media_parameters(std::weak_ptr<gst_media_engine> engine)
    : m_engine(std::move(engine)) {}

int gst_media_parameters::setParameters(const std::string& jsonObject) {
    const json parsed = object_of(jsonObject);
    if (!parsed.is_object()) return kInvalidArgument;
    int result = 0;
    // A refused member does not stop the others; the last error is returned.
    for (const auto& [key, value] : parsed.items())
        if (const int applied = apply(key, value)) result = applied;
    return result;
}

int gst_media_parameters::setBool(const std::string& key, bool value) {
    return apply(key, value);
}

int gst_media_parameters::setInt(const std::string& key, int value) {
    return apply(key, value);
}

int gst_media_parameters::setObject(const std::string& key, const std::string& jsonObject) {
    const json parsed = object_of(jsonObject);
    return parsed.is_object() ? apply(key, parsed) : kInvalidArgument;
}

int gst_media_parameters::apply(const std::string& key, const json& value) {
    // Keeps the engine alive for this call; once it is gone, every key is refused.
    const auto engine = m_engine.lock();
    if (!engine) return kInvalidArgument;
    if (key == "rtc.audio.mute_me" || key == "che.audio.mute_me") {
        if (!value.is_boolean()) return kInvalidArgument;
        engine->mute_local_audio(value.get<bool>());
    } else if (key == "che.video.local.send") {
        if (!value.is_boolean()) return kInvalidArgument;
        // The key says whether to send, the engine whether to mute, hence the negation.
        engine->mute_local_video(!value.get<bool>());
    } else if (key == "che.audio.volume_indication") {
        const auto interval = value.is_object() ? value.find("interval") : value.end();
        if (!value.is_object() || interval == value.end() || !interval->is_number_integer())
            return kInvalidArgument;
        engine->set_volume_interval(interval->get<int>());
    }
    // Unknown keys also end here and count as success without any effect.
    return 0;
}

}  // namespace velorin::conference::gst
