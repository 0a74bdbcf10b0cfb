#pragma once

#include <stdexcept>

namespace mardusk::velorin::util {

// The master volume of the default playback device, which the loudspeaker button mutes.
// Unavailable on this platform: muting reports failure and leaves the sound as it is.
class speaker_unavailable : public std::runtime_error {
public:
    speaker_unavailable() : std::runtime_error("speaker volume is not available") {}
};

// 0 on success, else a non-zero error code (as the platform's audio interface reports it).
long set_speaker_muted(bool mute);
// Throws speaker_unavailable when the volume cannot be read.
bool is_speaker_muted();

}  // namespace mardusk::velorin::util
