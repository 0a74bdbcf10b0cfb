#pragma once

#include <memory>

namespace velorin::conference::media {

class media_stack;

// The media backend the program is built with.
std::shared_ptr<media_stack> default_media_stack();

}  // namespace velorin::conference::media
