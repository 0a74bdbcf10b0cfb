#include "conference/media/default_media_stack.h"

#include "conference/gst/gst_media_stack.h"

namespace velorin::conference::media {

std::shared_ptr<media_stack> default_media_stack() {
    return std::make_shared<gst::gst_media_stack>();
}

}  // namespace velorin::conference::media
