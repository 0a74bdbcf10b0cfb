#pragma once

#include <stdexcept>

namespace mardusk::velorin::util {

class speaker_unavailable : public std::runtime_error {
public:
    speaker_unavailable() : std::runtime_error("speaker volume is not available") {}
};

// The master volume of the default playback device, which the loudspeaker button mutes.
class speaker_volume {
public:
    virtual ~speaker_volume() = default;
    // 0 on success, else the audio interface's error code. Unmuting restores the volume that
    // muting took away.
    virtual long set_muted(bool mute) = 0;
    // Throws speaker_unavailable when the volume cannot be read.
    virtual bool is_muted() = 0;
};

// The default playback device of the desktop's sound server (PulseAudio, or PipeWire's
// PulseAudio service). Without a server muting fails and leaves the sound as it is.
speaker_volume& platform_speaker();

long set_speaker_muted(bool mute);
bool is_speaker_muted();

}  // namespace mardusk::velorin::util
