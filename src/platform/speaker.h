#pragma once

#include <chrono>
#include <stdexcept>

namespace mardusk::velorin::util {

class speaker_unavailable : public std::runtime_error {
public:
    speaker_unavailable() : std::runtime_error("speaker volume is not available") {}
};

// The default playback device, which the loudspeaker button mutes and unmutes, its volume left
// as the user set it.
class speaker_volume {
public:
    virtual ~speaker_volume() = default;
    // 0 on success, else the audio interface's error code. Unmuting gives the sound back whoever
    // muted it, and gives back the devices this process muted that are no longer the default.
    virtual long set_muted(bool mute) = 0;
    // Throws speaker_unavailable when the device cannot be read.
    virtual bool is_muted() = 0;
    // Unmutes the devices this process muted and has not unmuted since, default or not: the user
    // leaves the board or quits.
    virtual void give_back() {}
    // Blocks until the server tells of a change of its playback devices (a mute made elsewhere)
    // or the limit passed; true on a change. A server that cannot be watched waits out the limit.
    virtual bool wait_for_change(std::chrono::milliseconds limit) = 0;
};

// The default playback device of the desktop's sound server (PulseAudio, or PipeWire's
// PulseAudio service). Without a server muting fails and leaves the sound as it is.
speaker_volume& platform_speaker();

long set_speaker_muted(bool mute);
bool is_speaker_muted();
void give_speaker_back();

}  // namespace mardusk::velorin::util
