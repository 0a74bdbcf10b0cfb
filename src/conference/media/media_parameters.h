#pragma once

#include <string>

namespace velorin::conference::media {

// The media engine's tuning parameters: a whole JSON object text, or one value by key.
class media_parameters {
public:
    virtual ~media_parameters() = default;

    virtual int setParameters(const std::string& jsonObject) = 0;
    virtual int setBool(const std::string& key, bool value) = 0;
    virtual int setInt(const std::string& key, int value) = 0;
    virtual int setObject(const std::string& key, const std::string& jsonObject) = 0;
};

}  // namespace velorin::conference::media
