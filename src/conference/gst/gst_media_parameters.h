#pragma once

#include "conference/media/media_parameters.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>

namespace velorin::conference::gst {

class gst_media_engine;

// The engine's tuning by key. The engine acts on the microphone switch, the local video's
// sending and the volume indication; every other key is accepted and has no effect here.
class gst_media_parameters : public media::media_parameters {
public:
    explicit gst_media_parameters(std::weak_ptr<gst_media_engine> engine);

    // 0, or -2 for a text that is not a JSON object (logged).
    int setParameters(const std::string& jsonObject) override;
    int setBool(const std::string& key, bool value) override;
    int setInt(const std::string& key, int value) override;
    int setObject(const std::string& key, const std::string& jsonObject) override;

private:
    int apply(const std::string& key, const nlohmann::json& value);

    const std::weak_ptr<gst_media_engine> m_engine;
};

}  // namespace velorin::conference::gst
