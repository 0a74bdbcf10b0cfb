#pragma once

#include <memory>

namespace velorin::conference::media {

class media_stack;

// The media backend the program is built with, as "velorin.json" sets it up: the test sources
// ("videoTestColor": "#rrggbb", "audioTestTone": true) and how long the conference's link may stay
// silent before it counts as lost ("conferenceTimeoutMs").
std::shared_ptr<media_stack> default_media_stack();

}  // namespace velorin::conference::media
