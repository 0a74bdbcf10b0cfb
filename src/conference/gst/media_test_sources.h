#pragma once

#include <cstdint>
#include <optional>

namespace velorin::conference::gst {

// Stand-ins for devices a machine lacks, used only where the installation's configuration asks
// for them (tests and demonstrations): a picture of one colour for a camera that is missing or
// does not open, a tone for a missing microphone. Without them a missing device sends nothing.
struct media_test_sources {
    // 0xRRGGBB.
    std::optional<uint32_t> picture_colour;
    bool tone = false;
};

}  // namespace velorin::conference::gst
