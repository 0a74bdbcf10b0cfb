#include "platform/speaker.h"

namespace mardusk::velorin::util {

namespace {

// E_NOTIMPL, what the audio interface answers for a call it does not offer.
constexpr long kNotImplemented = static_cast<long>(0x80004001);

class unavailable_speaker : public speaker_volume {
public:
    long set_muted(bool) override { return kNotImplemented; }
    bool is_muted() override { throw speaker_unavailable(); }
};

}  // namespace

speaker_volume& platform_speaker() {
    static unavailable_speaker speaker;
    return speaker;
}

long set_speaker_muted(bool mute) {
    return platform_speaker().set_muted(mute);
}

bool is_speaker_muted() {
    return platform_speaker().is_muted();
}

}  // namespace mardusk::velorin::util
